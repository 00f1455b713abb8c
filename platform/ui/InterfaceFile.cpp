#include "platform/ui/InterfaceFile.h"

#include "platform/ui/NamedRegistry.h"

namespace platform::ui {
namespace {

NamedRegistry<InterfaceFile::Builder>& builders() {
    static NamedRegistry<InterfaceFile::Builder> b;
    return b;
}

}  // namespace

void InterfaceFile::registerBuilder(const std::string& name, Builder builder) {
    builders().set(name, std::move(builder));
}

bool InterfaceFile::exists(const std::string& name) { return builders().find(name).has_value(); }

std::optional<TopLevelObjects> InterfaceFile::load(const std::string& name, Object* owner) {
    std::optional<Builder> builder = builders().find(name);
    if (!builder) return std::nullopt;
    // The builder runs outside the lock: it may load nested interface files.
    return (*builder)(owner);
}

}  // namespace platform::ui
