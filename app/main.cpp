// Vistrane's entry point: the application main loop, started from the main
// menu's interface file, which makes the application delegate. Each layer
// makes its classes known by name before any interface file loads.

#include "app/ApplicationClasses.h"
#include "controls/ControlClasses.h"
#include "platform/ui/Application.h"
#include "resources/ui/InterfaceFiles.h"
#include "screen/ScreenClasses.h"
#include "tools/BrushClasses.h"

int main(int argc, char** argv) {
    resources::registerInterfaceFiles();
    controls::registerControlClasses();
    tools::registerBrushClasses();
    screen::registerScreenClasses();
    app::registerApplicationClasses();
    return platform::ui::applicationMain(argc, argv, "MainMenu");
}
