#pragma once
// Owns a window loaded from an interface file. The file connects the
// controller's outlet "window" (and any others it names); once it is loaded
// the controller gets awakeFromNib(), as every object of the file would.

#include <string>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Object.h"

namespace platform::ui {

class Window;

class WindowController : public Object {
public:
    explicit WindowController(std::string windowNibName);
    ~WindowController() override;

    const std::string& windowNibName() const { return windowNibName_; }
    // Loads the interface file on first use; null when it has no window.
    Window* window();
    bool isWindowLoaded() const { return loaded_; }
    // Loads the window if needed and makes it key and front.
    void showWindow(Object* sender);

    void setOutlet(std::string_view name, Object* value) override;

protected:
    virtual void awakeFromNib() {}

private:
    std::string windowNibName_;
    TopLevelObjects topLevelObjects_;
    Window* window_ = nullptr;
    bool loaded_ = false;
};

}  // namespace platform::ui
