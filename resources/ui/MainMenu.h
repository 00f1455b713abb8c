#pragma once
// "MainMenu": the menu bar and the application delegate (class
// "AppDelegate"), installed on the application given as owner.
//
// Outlets of the delegate: "menuFile", "menuHelp" (the File and Help items
// of the bar) and "btnDeleteOnMenu". Actions: openTapped:, closeTapped:,
// saveTapped:, saveAsTapped:, deleteKeyTapped:, showQuelpTips:,
// showQuelpHelp:; Quit sends terminate: to the application.

#include "platform/ui/InterfaceFile.h"

namespace resources {

platform::ui::TopLevelObjects buildMainMenu(platform::ui::Object* owner);

}  // namespace resources
