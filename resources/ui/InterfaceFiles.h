#pragma once
// The program's interface files, registered under their names so they can
// be loaded by name ("MainMenu", "MainWindow",
// "MainScreenViewController"). Classes they name but do not
// know (the application delegate, the editing screen) come from the class
// registry, filled by the layers that define them.

namespace resources {

// Registers every interface file; calling it again changes nothing.
void registerInterfaceFiles();

}  // namespace resources
