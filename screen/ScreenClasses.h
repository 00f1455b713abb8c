#pragma once
// Makes the editing screen ("MainScreenViewController") and its mode menu
// row ("MenuTableCell") known by name to the files that make them.

namespace screen {

void registerScreenClasses();

}  // namespace screen
