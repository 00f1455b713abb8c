#include "app/ApplicationClasses.h"

#include "app/AppDelegate.h"
#include "platform/ui/ClassRegistry.h"

namespace app {

void registerApplicationClasses() {
    platform::ui::ClassRegistry::registerClass("AppDelegate", [] { return std::make_unique<AppDelegate>(); });
}

}  // namespace app
