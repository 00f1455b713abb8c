/*
 * Provides the single shared state object and guards its selected file with a mutex.
 */
#include "engine/ApplicationState.h"

namespace engine {

ApplicationState& ApplicationState::shared() {
    // Never deleted, so it stays valid even while other static objects are destroyed at exit.
    static ApplicationState* state = new ApplicationState();
    return *state;
}

std::shared_ptr<const PhotoFile> ApplicationState::selectedImageFile() const {
    std::lock_guard lock(mutex_);
    return selectedImageFile_;
}

void ApplicationState::setSelectedImageFile(std::shared_ptr<const PhotoFile> file) {
    std::lock_guard lock(mutex_);
    selectedImageFile_ = std::move(file);
}

}  // namespace engine
