/*
 * Pairs each name with a factory that default-constructs a new object per call, so a cell made by
 * name already has its tracking area.
 */
#include "screen/ScreenClasses.h"

#include "platform/ui/ClassRegistry.h"
#include "screen/MainScreenViewController.h"
#include "screen/MenuTableCell.h"

namespace screen {

void registerScreenClasses() {
    platform::ui::ClassRegistry::registerClass("MainScreenViewController",
                                               [] { return std::make_unique<MainScreenViewController>(); });
    platform::ui::ClassRegistry::registerClass("MenuTableCell", [] { return std::make_unique<MenuTableCell>(); });
}

}  // namespace screen
