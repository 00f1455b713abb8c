/*
 * Loads views from an interface file on demand and shares their deletion with the view hierarchy.
 * view() runs loadView(), where the loader gets this controller as owner and setOutlet() supplies
 * view_.
 */
#include "platform/ui/ViewController.h"

namespace platform::ui {

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

ViewController::~ViewController() {
    topLevelObjects_.clear();
    for (QPointer<View>& v : topLevelViews_) delete v.data();
    delete view_.data();
}

View* ViewController::view() {
    if (!viewLoaded_) {
        // Set before loading, so a nested view() call returns the current pointer instead of
        // loading again.
        viewLoaded_ = true;
        loadView();
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    auto objects = InterfaceFile::load(nibName_, this);
    if (!objects) return;
    // Views live in the view hierarchy, which may delete them first.
    for (auto& object : *objects) {
        auto* view = dynamic_cast<View*>(object.get());
        if (!view) continue;
        // The main view is left out because the destructor deletes view_ separately.
        if (view != view_.data()) topLevelViews_.emplace_back(view);
        (void)object.release();
    }
    std::erase(*objects, nullptr);
    topLevelObjects_ = std::move(*objects);
}

void ViewController::setOutlet(std::string_view name, Object* value) {
    if (name == "view") view_ = dynamic_cast<View*>(value);
}

}  // namespace platform::ui
