#include "platform/ui/InterfaceFile.h"

#include <map>
#include <mutex>

namespace platform::ui {
namespace {

struct Builders {
    std::mutex mutex;
    std::map<std::string, InterfaceFile::Builder> byName;
};

Builders& builders() {
    static Builders b;
    return b;
}

std::optional<InterfaceFile::Builder> builderNamed(const std::string& name) {
    std::lock_guard lock(builders().mutex);
    auto it = builders().byName.find(name);
    if (it == builders().byName.end()) return std::nullopt;
    return it->second;
}

}  // namespace

void InterfaceFile::registerBuilder(const std::string& name, Builder builder) {
    std::lock_guard lock(builders().mutex);
    builders().byName[name] = std::move(builder);
}

bool InterfaceFile::exists(const std::string& name) { return builderNamed(name).has_value(); }

std::optional<TopLevelObjects> InterfaceFile::load(const std::string& name, Object* owner) {
    std::optional<Builder> builder = builderNamed(name);
    if (!builder) return std::nullopt;
    // The builder runs outside the lock: it may load nested interface files.
    return (*builder)(owner);
}

}  // namespace platform::ui
