// The dark backdrops the window's body and header are laid on.

#include "platform/ui/VisualEffectView.h"
#include "screen/MainScreenViewController.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

namespace {

// The backdrop in its place below the view, made once and kept.
View* backdrop(QPointer<View>& kept, View* parent, View* below, const Rect& frame) {
    if (!parent) return nullptr;
    if (!kept) kept = new VisualEffectView();
    kept->setFrame(frame);
    kept->setCornerRadius(5);
    kept->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    if (below && below->superview() == parent)
        parent->addSubview(kept, View::Ordering::Below, below);
    else
        parent->addSubview(kept);
    return kept;
}

}  // namespace

void MainScreenViewController::installBackgroundEffects(Size windowSize) {
    MainScreenOutlets& o = outlets_;
    backdrop(bodyEffect_, view(), o.imageVwBG, Rect(0, 0, windowSize.width, windowSize.height + 20));
    const Rect header = o.headerBG ? o.headerBG->bounds() : Rect();
    backdrop(headerEffect_, o.vwTopContainer, o.headerBG, Rect(0, -30, header.width(), header.height()));
}

}  // namespace screen
