/*
 * Keeps one process-wide table of factories by class name and runs the matching one for each
 * object asked for.
 */
#include "platform/ui/ClassRegistry.h"

#include "platform/ui/NamedRegistry.h"

namespace platform::ui {
namespace {

// Built on first use, so registering during static initialisation does not depend on the order of
// source files.
NamedRegistry<ClassRegistry::Factory>& factories() {
    static NamedRegistry<ClassRegistry::Factory> r;
    return r;
}

}  // namespace

void ClassRegistry::registerClass(const std::string& name, Factory factory) {
    factories().set(name, std::move(factory));
}

void ClassRegistry::unregisterClass(const std::string& name) { factories().erase(name); }

std::unique_ptr<Object> ClassRegistry::make(const std::string& name) {
    // A local copy, so it stays valid even if the factory registers its own name again.
    std::optional<Factory> factory = factories().find(name);
    return factory ? (*factory)() : nullptr;
}

}  // namespace platform::ui
