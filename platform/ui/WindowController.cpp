/*
 * Puts off loading the interface file until window() is first called; the load connects the window
 * through setOutlet(), and showWindow() goes through window(), so it also works before loading.
 */
#include "platform/ui/WindowController.h"

#include "platform/ui/Window.h"

namespace platform::ui {

WindowController::WindowController(std::string windowNibName) : windowNibName_(std::move(windowNibName)) {}

// The window goes before the rest of the file's objects, which it may show.
WindowController::~WindowController() {
    for (auto& object : topLevelObjects_)
        if (object.get() == window_) object.reset();
}

Window* WindowController::window() {
    if (!loaded_) {
        // Set before the load, so a window() call made during it or from awakeFromNib() does not
        // start another; a failed load is not retried.
        loaded_ = true;
        if (auto objects = InterfaceFile::load(windowNibName_, this)) topLevelObjects_ = std::move(*objects);
        awakeFromNib();
    }
    return window_;
}

void WindowController::showWindow(Object*) {
    if (Window* w = window()) w->makeKeyAndOrderFront();
}

void WindowController::setOutlet(std::string_view name, Object* value) {
    if (name == "window") window_ = dynamic_cast<Window*>(value);
}

}  // namespace platform::ui
