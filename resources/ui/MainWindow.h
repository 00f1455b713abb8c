#pragma once
// "MainWindow": the main window (a title-bar window, 1220 × 700) with one
// container view filling its content, into which the owner installs its
// screen. Outlets of the owner: "window" and "windowMain" (the window) and
// "mainScreenView" (the container).

#include "platform/ui/InterfaceFile.h"

namespace resources {

platform::ui::TopLevelObjects buildMainWindow(platform::ui::Object* owner);

}  // namespace resources
