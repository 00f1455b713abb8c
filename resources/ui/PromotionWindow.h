#pragma once
// "PromotionWindow": the window shown on quit that offers the maker's other
// products, one at a time (the owner adds the page control 50 points above
// the bottom). Outlets of the owner: "windowPromotion", "lblAppName",
// "lblAppDesc", "imgViewAppLogo", "btnCheckDontShow". Actions sent to the
// owner: "btnOpenSuggestedAppTapped:", "btnQuitApp:".

#include "platform/ui/InterfaceFile.h"

namespace resources {

platform::ui::TopLevelObjects buildPromotionWindow(platform::ui::Object* owner);

}  // namespace resources
