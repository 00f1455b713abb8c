/*
 * Hands the interface registry a name and a builder function for each interface; the builders are
 * passed, not called, so registering constructs no views and needs no application or owner yet.
 */
#include "resources/ui/InterfaceFiles.h"

#include "platform/ui/InterfaceFile.h"
#include "resources/ui/MainMenu.h"
#include "resources/ui/MainScreenViewController.h"
#include "resources/ui/MainWindow.h"
#include "resources/ui/PromotionWindow.h"

namespace resources {

void registerInterfaceFiles() {
    platform::ui::InterfaceFile::registerBuilder("MainMenu", buildMainMenu);
    platform::ui::InterfaceFile::registerBuilder("MainWindow", buildMainWindow);
    platform::ui::InterfaceFile::registerBuilder("MainScreenViewController", buildMainScreenViewController);
    platform::ui::InterfaceFile::registerBuilder("PromotionWindow", buildPromotionWindow);
}

}  // namespace resources
