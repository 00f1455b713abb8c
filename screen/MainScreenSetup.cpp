// Building the screen once its interface file has loaded: the window
// buttons, the layout of the content, the progress bar, the engine objects,
// the settings column, the per-mode settings and the text formatters.

#include "Algorithms/FaceBlurManager.h"
#include "Algorithms/GrabCut/CvGrabCutController.h"
#include "Algorithms/GrabCut/GrabCutManager.h"
#include "controls/IMGButton.h"
#include "controls/OnlyDecimalNumberFormatter.h"
#include "engine/Utils.h"
#include "platform/dispatch/Dispatch.h"
#include "resources/ImageResources.h"
#include "screen/MainScreenViewController.h"

#include <initializer_list>

namespace screen {

using namespace platform;
using namespace platform::ui;
using resources::imageNamed;

namespace {

// The colour of the work being done, over a bar that lets the image show.
const Color kProgressColor(250 / 255.0, 186 / 255.0, 26 / 255.0, 1.0);

// The off, on and hover images of an image button; the on image also
// shows while the button is held down. A held button is a disabled one, so
// the faded picture of a disabled button shows then too, under the hover.
void setButtonImages(Button* button, const std::string& off, const std::string& on, const std::string& hover,
                     const std::string& disabled) {
    // A null button fails this cast as well as a plain one would, then fails the check in the else
    // branch, so a missing outlet is skipped. A plain button has no place for the hover and
    // disabled pictures, which are dropped.
    if (auto* styled = dynamic_cast<controls::IMGButton*>(button)) {
        styled->setImgOffState_En(off);
        styled->setImgOnState_En(on);
        styled->setImgMouseHover(hover);
        styled->setImgOffStateDwn_En(on);
        styled->setImgOnStateDwn_En(on);
        styled->setImgOffStateDis_En(disabled);
        styled->setImgOnStateDis_En(disabled);
    } else if (button) {
        button->setImage(imageNamed(off));
        button->setAlternateImage(imageNamed(on));
    }
}

}  // namespace

// Builds the default record for one mode; the setup stores one per mode and resetCurrentEffect
// writes one back. The numbers repeat the reset values in kSliderPairs, so a default changed here
// has to change there too, or the sliders and the record part ways after a reset.
engine::CoreFilterObject MainScreenViewController::initialSettingsForMode(int mode) {
    engine::CoreFilterObject r;
    r.brushDiameter = 40.0f;
    r.brushHardness = 0.0f;
    r.brushDiameterAuto = 20.0f;
    r.blurAmount = 15.0f;
    // The one value that depends on the mode: custom painting starts with no edge blur, every
    // other mode with 50.
    r.edgeblurAmount = mode == ToolTypeCustom ? 0.0f : 50.0f;
    r.vignetteAmount = 0.0f;
    r.contrastAmount = 0.0f;
    r.highlightsAmount = 100.0f;
    r.saturationAmount = 50.0f;
    r.warmthAmount = 0.0f;
    r.inFocusBrightness = 0.0f;
    r.inFocusSharpness = 0.0f;
    r.inFocusClarity = 0.0f;
    r.inFocusVividness = 50.0f;
    r.inFocusWarmth = 0.0f;
    return r;
}

// Puts the outlets and the state into their starting condition. Each outlet is tested before use,
// so an unconnected one costs only its own part. The lists are cleared before they are filled, so
// a second run would not double their entries.
void MainScreenViewController::initialSetupView() {
    MainScreenOutlets& o = outlets_;
    MainScreenState& s = state_;

    setButtonImages(o.btnCloseWindow, "close-normal", "close-press", "close-hover", "close-disabled");
    setButtonImages(o.btnMinimizeWindow, "min-normal", "min-press", "min-hover", "min-disabled");
    setButtonImages(o.btnZoomWindow, "max-normal", "max-press", "max-hover", "max-disabled");
    setButtonImages(o.btnAddPhoto, "open_icon_normal", "open_icon_click", "open_icon_hover", "open_icon_disabled");
    setButtonImages(o.btnExport, "save_icon_normal", "save_icon_click", "save_icon_hover", "save_icon_disabled");
    if (o.btnAddPhoto) o.btnAddPhoto->setToolTip("Open Image");
    if (o.btnExport) o.btnExport->setToolTip("Save");
    if (o.btnShareService) o.btnShareService->setToolTip("Share");

    s.isRunningAlgorithm = false;
    if (o.imgDualModeDivider) {
        o.imgDualModeDivider->setHidden(true);
        o.imgDualModeDivider->setBackgroundColor(Color::black());
    }
    if (o.txtZoomLevel) o.txtZoomLevel->setStringValue("100 %");

    // The image area sits on the bottom bar; the preview keeps a margin.
    if (o.vwMainContainer) {
        // Without a bottom bar the container goes to the very bottom. Moving the origin leaves the
        // size alone, so the size read below is the one the preview and the bar are laid out from.
        double bottom = o.vwBottom ? o.vwBottom->frame().height() : 0;
        o.vwMainContainer->setFrameOrigin(Point(0, bottom));
        Size main = o.vwMainContainer->frame().size;
        if (o.vwPreviewContainer) o.vwPreviewContainer->setFrame(Rect(40, 20, main.width - 40, main.height - 40));
        if (o.progressBar) {
            // A strip 3 high along the top edge: in a container 700 high it starts at 697, since y
            // grows upwards here.
            o.progressBar->setFrame(Rect(0, main.height - 3, main.width, 3));
            o.progressBar->setProgressColor(kProgressColor);
            o.progressBar->setEmptyColor(Color::clear());
            o.progressBar->setMinValue(0);
        }
    }
    if (o.vwTopContainer) o.vwTopContainer->setBackgroundColor(Color::clear());
    // Done outside the container's block, so the bar is hidden even when there is no container to
    // lay it out in.
    if (o.progressBar) o.progressBar->setHidden(true);

    s.grabcut = std::make_shared<algorithms::GrabCutManager>();
    s.faceBlurMgr = std::make_shared<algorithms::FaceBlurManager>();
    if (o.touchDrawView) o.touchDrawView->setDelegate(this);
    // Kept in the percent base of convertedPointToPercentBase, not in view points. It stays at
    // zero until a motion blur reset centres it or a notification brings a new point.
    s.motionBlurCenter = PointZero;

    // Two pairs, each starting with its first button on. These calls set only the look and the
    // state of the buttons; no tool is chosen by them.
    changeSegmentUiForButton(o.btnPaint, true, true);
    changeSegmentUiForButton(o.btnEraser, false, true);
    changeSegmentUiForButton(o.btnForground, true, true);
    changeSegmentUiForButton(o.btnBackground, false, true);

    // The settings column shows its top.
    if (ScrollView* settings = o.scrollvwSettings) {
        if (Scroller* scroller = settings->verticalScroller()) scroller->setFloatValue(0);
        if (View* document = settings->documentView()) {
            // The height has to be set before the scroll below, which is worked out from it. With
            // 600 visible of the 1000, the offset is 400, so the span from 400 to 1000 shows,
            // which is the top.
            document->setFrame(Rect(0, 0, settings->frame().width(), 1000));
            settings->scrollToPoint(Point(0, document->frame().height() - settings->contentSize().height));
        }
    }

    // The list names View* outright because a braced list deduces its type only when all its
    // elements agree.
    for (View* v : std::initializer_list<View*>{o.imageWatermarkView.data(), o.textWatermarkView.data(), o.brushImageView.data()})
        if (v) v->setHidden(true);
    s.arrWatermarkObjects.clear();

    // No row is selected. This is set first, so the table reload and the menu update that follow
    // run against the cleared selection.
    s.menuSelectedIndex = -1;
    if (o.tblMenuItems) o.tblMenuItems->reloadData();
    showHideRightMenu();
    if (o.tblPopupOptions) o.tblPopupOptions->setSelectionHighlightStyle(TableViewSelectionHighlightStyle::None);

    s.rotateObject = engine::RotateObject{};
    // While no mode is active, the brush diameter and hardness handlers return at once.
    s.toolType = ToolTypeNone;

    if (o.vwPreviewContainer) o.vwPreviewContainer->setShadow(View::Shadow{Color::black(), Size(0, 0), 3});

    // The edge-blur and sharpness fields take any text, as they always have.
    decimalFormatter_ = std::make_shared<controls::OnlyDecimalNumberFormatter>();
    // One formatter serves all these fields. Bounds are kept elsewhere:
    // changeSliderValuesAfterTextEdit clamps a typed value to the range of its slider.
    for (TextField* f : {o.txtBrushDiameter, o.txtBrushHardness, o.txtBlurAmount, o.txtVignette, o.txtContrast,
                         o.txtHighlights, o.txtSaturation, o.txtWarmth, o.txtMotionBlurAmount, o.txtMotionRadialTwist,
                         o.txtMotionLinearAngle, o.txtInFocusBrightness, o.txtInFocusClarity, o.txtInFocusVividness,
                         o.txtInFocusWarmth, o.txtRoateAngle, o.txtBrushSizeAuto})
        if (f) f->setFormatter(decimalFormatter_);

    s.grabCutController = std::make_shared<algorithms::CvGrabCutController>();
    if (o.leftBox) o.leftBox->setDelegate(this);
    if (o.btnExport) o.btnExport->setEnabled(false);
    if (o.btnShareService) o.btnShareService->setEnabled(false);

    s.arrSavedSlidersSettingsObjects.clear();
    // Records are pushed in mode order, so a mode's place in the list is its number less
    // ToolTypeEdge. Reordering the modes shifts the records with them.
    for (int mode = ToolTypeEdge; mode <= ToolTypeVertical; ++mode)
        s.arrSavedSlidersSettingsObjects.push_back(initialSettingsForMode(mode));

    if (o.bgLoader) {
        o.bgLoader->setCornerRadius(20);
        o.bgLoader->setBackgroundColor(Color::white());
    }
    s.arrDrawedPointsForAutoEdgeOption.clear();
    s.arrDrawedPointsForCustomBrushOption.clear();
    // The painted region shows through at 0.6 in an opaque yellow.
    if (o.paintView) o.paintView->setAlphaValue(0.6);
    if (o.paintControl) o.paintControl->setColor(Color(1, 1, 0, 1));
}

// Draws a segment button as selected or not and sets its state to match. It does not touch the
// other button of a pair, so callers must switch that one off themselves. Passing false for
// isRounded leaves the present corner radius in place.
void MainScreenViewController::changeSegmentUiForButton(Button* button, bool isSelected, bool isRounded) {
    if (!button) return;
    // The title doubles as the image name: a title of "Brush" gives "Brush_icon_sel.png" when
    // selected and "Brush_icon_normal.png" otherwise. Changing a title therefore changes which
    // picture is looked up.
    const std::string stem = button->title();
    button->setBackgroundColor(isSelected ? Color::gray(180 / 255.0, 0.5) : Color::clear());
    button->setImage(imageNamed(stem + (isSelected ? "_icon_sel.png" : "_icon_normal.png")));
    button->setState(isSelected ? ControlStateValueOn : ControlStateValueOff);
    button->setBorder(1.0, Color::gray(52 / 255.0));
    if (isRounded) button->setCornerRadius(1.0);
    if (!stem.empty()) {
        button->setTitleColor(isSelected ? Color::white() : Color::gray(147 / 255.0));
        // Switches to the system font but keeps the size the button already had.
        button->setFont(Control::systemFontOfSize(button->font().pointSize()));
    }
}

// Accepts the path as a string or as a C string. The pointer form of any_cast gives null on a
// mismatch instead of throwing, so any other object leaves the path empty, and the empty path is
// still passed on.
void MainScreenViewController::loadedInitialImageNotification(const Notification& notification) {
    std::string path;
    if (auto* p = std::any_cast<std::string>(&notification.object)) path = *p;
    if (auto* p = std::any_cast<const char*>(&notification.object)) path = *p;
    // The delayed call holds a weak reference and its own copy of the path. The controller may be
    // gone when the delay ends, and the check then keeps the call from using a dangling this.
    std::weak_ptr<int> alive = alive_;
    dispatch::performAfterDelay(0.1, [this, alive, path] {
        if (!alive.expired()) updateSelectedImageToBeFilteredWithPath(path);
    });
}

// Stores the new centre without rendering. A missing point or an empty preview leaves the old
// centre, as there is no size to take a percentage of. centreMotionBlurOnPreview uses the same
// conversion, so both write the same unit.
void MainScreenViewController::centerPointMotionblurUpdatedNotification(const Notification& notification) {
    const Point* point = notification.userInfoValue<Point>("point");
    ImageView* preview = outlets_.imgvwAfterBokesh;
    if (!point || !preview || preview->frame().size.isEmpty()) return;
    state_.motionBlurCenter = engine::Utils::sharedUtils().convertedPointToPercentBase(*point, preview->frame().size);
}

}  // namespace screen
