// The floating panels attached to the screen's controls: the popup lists
// for fonts and crop ratios, a tip per mode with its animation, the note
// that points at Auto Focus, and the loading overlay's frame animation.
// At most one callout shows at a time.

#include <cstdio>

#include "engine/ApplicationState.h"
#include "platform/ui/AttachedWindow.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/UserDefaults.h"
#include "resources/ImageResources.h"
#include "resources/TipAnimations.h"
#include "screen/MainScreenViewController.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

namespace {

// The tags double as the values stored in flagCurrentAttachPopupType, which the table methods read
// to choose between fonts and ratios.
constexpr long kFontPopup = 0, kCropRatioPopup = 5;
constexpr double kCalloutDistance = 5;
const Color kCalloutBackground(37 / 255.0, 36 / 255.0, 40 / 255.0, 1);
// Must equal the menu height returned by heightOfRow, or tips would point at the wrong row.
constexpr double kModeRowHeight = 50;
constexpr double kTipDelay = 0.05, kAnimationStartDelay = 0.5;
constexpr double kLoaderTick = 0.01;
constexpr int kLoaderFrames = 55;
constexpr const char* kDontShowTips = "dontShowTips";
constexpr const char* kHelpAutoFindDisplayed = "helpAutoFindDiaplayed";
constexpr const char* kNotificationShowTips = "notificationShowTips";

// The title is also the defaults key that records that the tip was shown, so changing a title
// makes its tip due again.
struct Tip {
    const char* title;
    const char* text;
    const char* animation;
    float playTime;  // seconds
};

// By mode menu row.
constexpr Tip kTips[] = {
    {"Border",
     "Outline the edges of an object you want to highlight in the image. Click on Auto Focus button to apply the "
     "effect.",
     "gif_edge_ani.gif", 3.3f},
    {"Custom",
     "Paint the area you want to highlight from your image. Erase to rub off the unwanted highlighted area.",
     "gif_custom_ani.gif", 2.6f},
    {"Circular",
     "Drag the circular area to the image section you want to highlight. Set the scale to increase/decrease "
     "highlight area.",
     "gif_circular_ani.gif", 1.8f},
    {"Horizontal",
     "Drag the horizontal scale to the image section you want to highlight. Set the scale to increase/decrease "
     "highlight area.",
     "gif_horizontal_ani.gif", 1.6f},
    {"Vertical",
     "Drag the vertical scale to the image section you want to highlight. Set the scale to increase/decrease "
     "highlight area.",
     "gif_vertical_ani.gif", 1.2f},
};
// The overlay-shape tool's tip; no menu row shows it.
[[maybe_unused]] constexpr Tip kOverlayTip = {
    "Overlay",
    "Select the overlay design & place it over the image section you want to highlight. Set overlay's opacity & "
    "color to focus",
    "gif_overlay_ani.gif", 2.1f};

UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

void storeYes(const std::string& key) {
    defaults().setBool(true, key);
    defaults().synchronize();
}

bool validRow(int32_t row) { return row >= 0 && row < kModeMenuRows; }

// Geometry between two views is only known when they share a window.
bool sameWindow(const View* a, const View* b) { return a && b && a->QWidget::window() == b->QWidget::window(); }

// A popup list's height for its number of entries.
double popupHeight(size_t count) { return count > 4 ? 210 : float(36.0 * double(count) + 30); }

}  // namespace

// ---- Callouts

void MainScreenViewController::removeAttachedPopupWindow() {
    // The shared pointer is cleared before the window is taken down, so a nested call finds
    // nothing left to close. The mouse monitor is not removed here; dismissPanel does that.
    QPointer<Window>& shown = state_.attachedPopUpWindow;
    if (!shown) return;
    Window* callout = shown;
    shown = nullptr;
    if (QWidget* parent = callout->parentWidget())
        if (auto* window = dynamic_cast<Window*>(parent)) window->removeChildWindow(callout);
    callout->orderOut();
    // The hosted view goes back to the interface file's objects now; the
    // window itself goes once the event that closed it has been handled.
    if (auto* attached = dynamic_cast<AttachedWindow*>(callout)) {
        // The hosted panel belongs to the outlets and is shown again by later callouts, so it has
        // to be detached before its window is deleted.
        if (View* hosted = attached->hostedView()) hosted->removeFromSuperview();
    }
    callout->deleteLater();
}

// Only the two popup lists are known; any other tag opens nothing and
// leaves no monitor behind.
void MainScreenViewController::addAttachedPopupWindowWithTag(long tag) {
    // The old callout goes first, even for an unknown tag, which keeps to one callout at a time.
    removeAttachedPopupWindow();
    if (tag != kFontPopup && tag != kCropRatioPopup) return;
    MainScreenOutlets& o = outlets_;
    View* root = view();
    Window* window = root ? root->window() : nullptr;
    TextField* field = tag == kFontPopup ? o.lblSelectedFontName : tag == kCropRatioPopup ? o.txtCropRatio : nullptr;
    if (window && sameWindow(field, root) && o.vwPopupWithTableOptions) {
        const double inset = tag == kFontPopup ? 23 : 16;
        const Rect r = root->convertRectFromView(field->bounds(), field);
        // The anchor is the field's middle shifted left by the inset. For the font field at x 100
        // with width 120, it is 100 - 23 + 60 = 137. It is then converted from the root view to
        // window coordinates.
        const Point anchor(r.x() - inset + field->frame().width() / 2, r.y() + 23);
        auto* callout = new AttachedWindow(o.vwPopupWithTableOptions, root->convertPointToView(anchor, nullptr), window,
                                           AttachedWindowPosition::Below, kCalloutDistance);
        callout->setBorderColor(Color::clear());
        callout->setCalloutBackgroundColor(kCalloutBackground);
        callout->setHasArrow(false);
        callout->setCornerRadius(0);
        state_.attachedPopUpWindow = callout;
        window->addChildWindow(callout);
    }
    addMouseEventMonitoring();
}

// One monitor at a time: a popup opened again replaces the last one's.
void MainScreenViewController::addMouseEventMonitoring() {
    if (state_.mouseEventMonitor) EventMonitor::removeMonitor(state_.mouseEventMonitor);
    // The weak reference lets the handler notice that the controller is gone before it touches any
    // member.
    std::weak_ptr<int> alive = alive_;
    state_.mouseEventMonitor = EventMonitor::addLocalMonitorForMouseDownEvents([this, alive](const Event& event) {
        if (alive.expired()) return true;
        Window* shown = state_.attachedPopUpWindow;
        // A click inside the callout must leave it open, or its list could not be used; only
        // clicks belonging to another window dismiss it.
        if (shown && event.window != shown) dismissPanel();
        return true;
    });
}

void MainScreenViewController::dismissPanel() {
    // The monitor marks a panel as dismissible by an outside click; without one the callout stays
    // as it is.
    if (!state_.mouseEventMonitor) return;
    EventMonitor::removeMonitor(state_.mouseEventMonitor);
    state_.mouseEventMonitor = nullptr;
    // A tip or the help note covers the screen while it shows; closed by an
    // outside click it uncovers it too, as its own buttons do.
    auto* shown = dynamic_cast<AttachedWindow*>(state_.attachedPopUpWindow.data());
    // This must be worked out before the removal below, which clears the shared pointer and
    // detaches the hosted view, leaving nothing to compare.
    const bool covers = shown && shown->hostedView() &&
                        (shown->hostedView() == outlets_.vwTips || shown->hostedView() == outlets_.vwHelpTips);
    removeAttachedPopupWindow();
    if (covers) enableView();
}

void MainScreenViewController::selectCropRatioTapped(Object*) {
    // The type is set before reloadData because the row count, the cell texts and the row to
    // select all depend on it.
    state_.flagCurrentAttachPopupType = int32_t(kCropRatioPopup);
    if (TableView* table = outlets_.tblPopupOptions) {
        table->reloadData();
        selectRowTheFieldShows(*table);
    }
    // Twelve is the number of crop ratios; being more than four, it gives the fixed height of 210.
    if (View* popup = outlets_.vwPopupWithTableOptions) popup->setFrame(Rect(0, 0, 197, popupHeight(12)));
    addAttachedPopupWindowWithTag(kCropRatioPopup);
}

void MainScreenViewController::selectFontTapped(Object*) {
    state_.flagCurrentAttachPopupType = int32_t(kFontPopup);
    if (TableView* table = outlets_.tblPopupOptions) {
        table->reloadData();
        selectRowTheFieldShows(*table);
    }
    // The height follows the font count: 3 fonts give 36 * 3 + 30 = 138, while 5 or more stop at
    // 210.
    if (View* popup = outlets_.vwPopupWithTableOptions)
        popup->setFrame(Rect(0, 0, 193, popupHeight(state_.arrFontList.size())));
    addAttachedPopupWindowWithTag(kFontPopup);
}

// ---- Tips

void MainScreenViewController::showTipsScreen() {
    // Whatever callout is showing closes even when the checks below then refuse to open a tip.
    removeAttachedPopupWindow();
    MainScreenOutlets& o = outlets_;
    const int32_t row = state_.menuSelectedIndex;
    View* root = view();
    Window* window = root ? root->window() : nullptr;
    if (!validRow(row) || !window || !o.vwTips) return;
    const Tip& tip = kTips[row];
    const double scrollY = o.scrTblview ? o.scrTblview->frame().y() : 0;
    const double scrollH = o.scrTblview ? o.scrTblview->frame().height() : 0;
    const double bottomH = o.vwBottom ? o.vwBottom->frame().height() : 0;
    // With y up, this is the vertical middle of the chosen row, counted down from the top of the
    // menu. For a bottom bar of 60, a scroll view at y 0 with height 250, and row 2: 60 + 0 + 250
    // - 100 - 25 = 185.
    const Point anchor(root->frame().width() - 80, bottomH + scrollY + scrollH - kModeRowHeight * row - 25);
    // Rows 0 to 2 use the LeftBottom placement and the lower rows LeftTop.
    auto* callout = new AttachedWindow(o.vwTips, root->convertPointToView(anchor, nullptr), window,
                                       row <= 2 ? AttachedWindowPosition::LeftBottom : AttachedWindowPosition::LeftTop,
                                       kCalloutDistance);
    callout->setBorderColor(Color::clear());
    callout->setCalloutBackgroundColor(kCalloutBackground);
    callout->setHasArrow(true);
    callout->setCalloutShadow(true);
    callout->setCornerRadius(10);
    state_.attachedPopUpWindow = callout;

    if (o.effectName) o.effectName->setStringValue(tip.title);
    if (o.effectMsg) o.effectMsg->setStringValue(tip.text);
    if (ImageView* gif = o.effectGif) {
        // When the animation can't be found the picture is cleared, so the previous tip's frames
        // don't appear under this tip's text.
        if (auto animation = resources::animationNamed(tip.animation))
            gif->setAnimationFrames(animation->frames, animation->delays);
        else
            gif->setImage(nullptr);
    }
    window->addChildWindow(callout);
    // The tip opens with its animation still and Replay enabled; playback begins half a second
    // later through the scheduled step.
    stopAnimates();
    tipSteps_.startAnimation.schedule(kAnimationStartDelay, [this] { startAnimates(); });
    // Recorded as soon as the tip is shown, not when it is closed, so btnCloseOnTipsTapped won't
    // offer this mode's tip by itself again.
    storeYes(tip.title);
    // Each way of closing the tip has to pair this with enableView, as btnCloseOnTipsTapped and
    // dismissPanel do.
    disbaleView();
}

void MainScreenViewController::startAnimates() {
    MainScreenOutlets& o = outlets_;
    // Replay stays disabled during playback and stopAnimates enables it again, so a second run
    // can't be started from the button halfway through.
    if (o.btnReplayOnTips) o.btnReplayOnTips->setEnabled(false);
    if (o.effectGif) o.effectGif->setAnimates(true);
    const int32_t row = state_.menuSelectedIndex;
    // The length comes from the menu row chosen now: row 0 plays for 3.3 seconds before the stop
    // step runs. Without a valid row the delay is 0.
    const double playTime = validRow(row) ? double(kTips[row].playTime) : 0;
    tipSteps_.stopAnimation.schedule(playTime, [this] { stopAnimates(); });
}

void MainScreenViewController::stopAnimates() {
    MainScreenOutlets& o = outlets_;
    if (o.effectGif) o.effectGif->setAnimates(false);
    if (o.btnReplayOnTips) o.btnReplayOnTips->setEnabled(true);
}

// The mode switch sends this on every mode change; that is also when the
// tip of a mode entered for the first time is offered.
void MainScreenViewController::btnCloseOnTipsTapped(Object*) {
    // This runs for mode changes as well as for the close button, so it must also work when no tip
    // is open: removing a missing callout does nothing.
    removeAttachedPopupWindow();
    enableView();
    if (outlets_.checkDontShowTips && outlets_.checkDontShowTips->state() == ControlStateValueOn)
        storeYes(kDontShowTips);
    // The observer is registered on the first call only; the flag prevents a second one, which
    // would show the tip twice for one notification.
    if (!tipSteps_.observesTipsMenu) {
        tipSteps_.observesTipsMenu = true;
        // Help > Tips shows the chosen mode's tip again, but not over the
        // cover of a running open or save: closing the tip would lift it.
        tipSteps_.tipsMenu = NotificationCenter::defaultCenter().addObserver(
            kNotificationShowTips, [this](const Notification&) {
                if (!engine::ApplicationState::shared().isUiDisabled()) showTipsScreen();
            });
    }
    // The row is remembered even if its tip is not due, so closing a tip without changing mode
    // doesn't schedule another. Cancelling first drops a tip still waiting for the mode just left.
    if (state_.menuSelectedIndex != tipSteps_.rowOfLastTip) {
        tipSteps_.rowOfLastTip = state_.menuSelectedIndex;
        tipSteps_.show.cancel();
        if (validRow(state_.menuSelectedIndex) && !defaults().boolForKey(kDontShowTips) &&
            !defaults().boolForKey(kTips[state_.menuSelectedIndex].title))
            tipSteps_.show.schedule(kTipDelay, [this] { showTipOfNewMode(); });
    }
}

void MainScreenViewController::showTipOfNewMode() {
    // The mode may have changed during the delay, so the tip opens only if the chosen row is still
    // the one it was scheduled for.
    if (validRow(state_.menuSelectedIndex) && state_.menuSelectedIndex == tipSteps_.rowOfLastTip) showTipsScreen();
}

void MainScreenViewController::btnDontshowOnTipsTapped(Object*) {}

void MainScreenViewController::btnReplayTipsTapped(Object*) { startAnimates(); }

// ---- Auto Focus help

void MainScreenViewController::showHelpTipForAutoFindOption() {
    // Only the key's presence counts, not its value, so the note appears once.
    if (defaults().hasKey(kHelpAutoFindDisplayed)) return;
    removeAttachedPopupWindow();
    MainScreenOutlets& o = outlets_;
    View* root = view();
    Window* window = root ? root->window() : nullptr;
    // Leaving here happens before the key is stored, so a note that could not be placed remains
    // due for a later call.
    if (!window || !o.vwHelpTips || !sameWindow(o.btnAutoFocus, root)) return;
    const Rect r = root->convertRectFromView(o.btnAutoFocus->bounds(), o.btnAutoFocus);
    // Aims near the middle of the Auto Focus button: x 200 with width 80 gives 200 - 16 + 40 =
    // 224.
    const Point anchor(r.x() - 16 + o.btnAutoFocus->frame().width() / 2, r.y() + 13);
    auto* callout = new AttachedWindow(o.vwHelpTips, root->convertPointToView(anchor, nullptr), window,
                                       AttachedWindowPosition::LeftBottom, kCalloutDistance);
    callout->setBorderColor(Color::clear());
    callout->setCalloutBackgroundColor(kCalloutBackground);
    callout->setHasArrow(true);
    callout->setCalloutShadow(false);
    callout->setCornerRadius(2);
    state_.attachedPopUpWindow = callout;
    disbaleView();
    window->addChildWindow(callout);
    storeYes(kHelpAutoFindDisplayed);
}

void MainScreenViewController::btnOkGotItOnTapped(Object*) {
    removeAttachedPopupWindow();
    enableView();
}

// ---- The loading overlay's frames

void MainScreenViewController::startLoaderTimer() {
    // Stopping first cancels a running timer and raises the generation, so the number passed on
    // below belongs to the new run alone.
    stopLoaderTimer();
    armLoaderTick(tipSteps_.loaderGeneration);
}

void MainScreenViewController::stopLoaderTimer() {
    if (state_.loadertimer) state_.loadertimer->cancel();
    state_.loadertimer = nullptr;
    // Raising the number makes a tick that was already armed for the old run return without
    // drawing, even if cancelling came too late for it.
    ++tipSteps_.loaderGeneration;
}

// A repeating tick: each one arms the next while its timer is the running one.
void MainScreenViewController::armLoaderTick(uint64_t generation) {
    std::weak_ptr<int> alive = alive_;
    state_.loadertimer = dispatch::performAfterDelay(kLoaderTick, [this, alive, generation] {
        // The lifetime check has to come first, since the other conditions read members of the
        // controller.
        if (alive.expired() || generation != tipSteps_.loaderGeneration || !state_.loadertimer) return;
        performLaoderAnimationWithCounter();
        // Checked again because the frame step may have stopped the timer, or a new run may have
        // begun during it; arming regardless would leave two chains of ticks.
        if (generation == tipSteps_.loaderGeneration && state_.loadertimer) armLoaderTick(generation);
    });
}

void MainScreenViewController::performLaoderAnimationWithCounter() {
    MainScreenOutlets& o = outlets_;
    // Frames 0 to 55 make 56 pictures, loader0.png to loader55.png, one per tick of 0.01 seconds,
    // so a pass takes a little over half a second. The counter is not reset here; at 56 the step
    // falls through to the end of the pass.
    if (state_.loaderCounter <= kLoaderFrames) {
        char name[32];
        std::snprintf(name, sizeof name, "loader%d.png", int(state_.loaderCounter));
        if (o.imgLoader) o.imgLoader->setImage(resources::imageNamed(name));
        ++state_.loaderCounter;
        return;
    }
    // The timer is stopped before showLoading, so that a timer started during that call would not
    // be cancelled. The current text is passed back in to keep the message unchanged.
    stopLoaderTimer();
    showLoading(true, o.txtLoading ? o.txtLoading->stringValue() : std::string());
}

}  // namespace screen
