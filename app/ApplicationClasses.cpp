#include "app/ApplicationClasses.h"

#include "app/AppDelegate.h"
#include "engine/NSImageFilters.h"
#include "platform/ui/ClassRegistry.h"
#include "resources/ImageResources.h"

namespace app {

void registerApplicationClasses() {
    platform::ui::ClassRegistry::registerClass("AppDelegate", [] { return std::make_unique<AppDelegate>(); });
    // The engine sits below the resources' users and cannot reach them itself.
    engine::NSImageFilters::setImageNamedLookup([](const std::string& name) { return resources::imageNamed(name); });
}

}  // namespace app
