#pragma once
// Interface files: a builder registered under the file's name ("MainWindow")
// makes the file's objects, wires them and connects the owner's outlets.
// Loading hands the file's top-level objects to the caller, who keeps them
// alive for as long as the interface is in use.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Object.h"

namespace platform::ui {

using TopLevelObjects = std::vector<std::unique_ptr<Object>>;

class InterfaceFile {
public:
    // Builds the file's objects for the owner (the "File's Owner") and
    // returns the top-level ones.
    using Builder = std::function<TopLevelObjects(Object* owner)>;

    static void registerBuilder(const std::string& name, Builder builder);
    static bool exists(const std::string& name);
    // None when no interface file has that name.
    static std::optional<TopLevelObjects> load(const std::string& name, Object* owner);
};

}  // namespace platform::ui
