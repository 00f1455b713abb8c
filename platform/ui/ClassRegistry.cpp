#include "platform/ui/ClassRegistry.h"

#include <map>
#include <mutex>

namespace platform::ui {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, ClassRegistry::Factory> factories;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

void ClassRegistry::registerClass(const std::string& name, Factory factory) {
    std::lock_guard lock(registry().mutex);
    registry().factories[name] = std::move(factory);
}

void ClassRegistry::unregisterClass(const std::string& name) {
    std::lock_guard lock(registry().mutex);
    registry().factories.erase(name);
}

std::unique_ptr<Object> ClassRegistry::make(const std::string& name) {
    Factory factory;
    {
        std::lock_guard lock(registry().mutex);
        auto it = registry().factories.find(name);
        if (it == registry().factories.end()) return nullptr;
        factory = it->second;
    }
    return factory();
}

}  // namespace platform::ui
