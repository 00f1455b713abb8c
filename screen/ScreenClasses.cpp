#include "screen/ScreenClasses.h"

#include "platform/ui/ClassRegistry.h"
#include "screen/MainScreenViewController.h"

namespace screen {

void registerScreenClasses() {
    platform::ui::ClassRegistry::registerClass("MainScreenViewController",
                                               [] { return std::make_unique<MainScreenViewController>(); });
}

}  // namespace screen
