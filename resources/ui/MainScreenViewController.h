#pragma once
// "MainScreenViewController": the editing screen's views and controls, for
// the screen given as owner. Outlets carry the screen's field names; the
// controls send the screen's actions by selector name; the screen is the
// delegate of the settings and crop text fields and the data source and
// delegate of both tables. Classes of the layers above (the drop areas, the
// progress bar, the canvas tools, the image buttons) are made by their
// registered names, their plain bases standing in until they exist.
//
// The top-level objects besides the screen's view ("view"): the title bar
// ("vwTopContainer"), the settings panels, the popup, tip, help and loading
// views, the processing covers, the export options and the save-changes
// panel ("windowSaveChanges").

#include "platform/ui/InterfaceFile.h"

namespace resources {

platform::ui::TopLevelObjects buildMainScreenViewController(platform::ui::Object* owner);

}  // namespace resources
