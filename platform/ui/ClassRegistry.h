#pragma once
// Classes by name, so interface files (in resources/) can make objects of
// classes defined in the layers above them. A layer registers its classes at
// start-up; an unknown name makes nothing.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Object.h"

namespace platform::ui {

class ClassRegistry {
public:
    using Factory = std::function<std::unique_ptr<Object>()>;

    // Registering a name again replaces its factory.
    static void registerClass(const std::string& name, Factory factory);
    static void unregisterClass(const std::string& name);
    // A new object of the class, or null when no class has that name.
    static std::unique_ptr<Object> make(const std::string& name);

    // A new object of the class if it is a T; null otherwise.
    template <class T>
    static std::unique_ptr<T> makeAs(const std::string& name) {
        std::unique_ptr<Object> object = make(name);
        if (auto* typed = dynamic_cast<T*>(object.get())) {
            object.release();
            return std::unique_ptr<T>(typed);
        }
        return nullptr;
    }
};

}  // namespace platform::ui
