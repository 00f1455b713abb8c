// Vistrane's entry point: the application main loop, started from the main
// menu's interface file, which makes the application delegate.

#include "app/ApplicationClasses.h"
#include "platform/ui/Application.h"
#include "resources/ui/InterfaceFiles.h"

int main(int argc, char** argv) {
    resources::registerInterfaceFiles();
    app::registerApplicationClasses();
    return platform::ui::applicationMain(argc, argv, "MainMenu");
}
