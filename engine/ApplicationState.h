#pragma once
// The application-wide state that the engine reads: the file being edited.
// The application delegate holds this state and is where the rest of the
// program sets it; the engine reaches it through ApplicationState::shared().

#include <memory>
#include <mutex>

#include "engine/PhotoFile.h"

namespace engine {

class ApplicationState {
public:
    static ApplicationState& shared();

    // The accepted file's record; none until the editing screen accepts a
    // file. Safe to read from background renders while the main thread sets it.
    std::shared_ptr<const PhotoFile> selectedImageFile() const;
    void setSelectedImageFile(std::shared_ptr<const PhotoFile> file);

private:
    ApplicationState() = default;
    mutable std::mutex mutex_;
    std::shared_ptr<const PhotoFile> selectedImageFile_;
};

}  // namespace engine
