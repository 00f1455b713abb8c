#include "platform/ui/ViewController.h"

namespace platform::ui {

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

ViewController::~ViewController() {
    topLevelObjects_.clear();
    delete view_.data();
}

View* ViewController::view() {
    if (!viewLoaded_) {
        viewLoaded_ = true;
        loadView();
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    auto objects = InterfaceFile::load(nibName_, this);
    if (!objects) return;
    // The view's life follows the view hierarchy, not the file's objects.
    for (auto& object : *objects)
        if (object.get() == view_.data()) (void)object.release();
    std::erase(*objects, nullptr);
    topLevelObjects_ = std::move(*objects);
}

void ViewController::setOutlet(std::string_view name, Object* value) {
    if (name == "view") view_ = dynamic_cast<View*>(value);
}

}  // namespace platform::ui
