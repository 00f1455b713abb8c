#pragma once
// The root of everything an interface file can make and wire: outlets are
// connected by name and actions are sent by their selector name
// ("openTapped:"), so an interface builder never needs the class's header.

#include <string_view>

namespace platform::ui {

class Object {
public:
    virtual ~Object() = default;

    // An interface file connects the outlet `name` to `value` (non-owning).
    // Unknown names are ignored.
    virtual void setOutlet(std::string_view name, Object* value) {
        (void)name, (void)value;
    }
    // Runs the action named by its selector with the sender; false when this
    // object has no such action.
    virtual bool tryToPerform(std::string_view action, Object* sender) {
        (void)action, (void)sender;
        return false;
    }
};

}  // namespace platform::ui
