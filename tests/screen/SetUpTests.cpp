// The screen right after its view has loaded: no image, no mode, its
// controls in place, the five per-mode records, its observers.

#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/CaseNames.h"

#include "platform/ui/Screen.h"

// Takes the web addresses the desktop is asked to open.
class AddressCatcher : public QObject {
    Q_OBJECT
public:
    // Holds the caught addresses in order of arrival, so a test can check both how many were asked
    // for and which.
    std::vector<std::string> opened;
public slots:
    // QDesktopServices calls this slot by its name, given as text at registration. Renaming it, or
    // changing its single QUrl parameter, still compiles but nothing would be caught any more.
    void open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }
};

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;
using screen::MainScreenOutlets;

// Reads only what the fixture's SetUp left behind. No action comes first, so a failure here points
// at the loading of the view or its initial state.
TEST_F(EditingScreen, StartsWithNoImageNoModeAndSaveAndShareDisabled) {
    EXPECT_EQ(s().toolType, screen::ToolTypeNone);
    EXPECT_EQ(s().menuSelectedIndex, -1);
    EXPECT_FALSE(s().isRunningAlgorithm);
    EXPECT_FALSE(o().btnExport->isEnabled());
    EXPECT_FALSE(o().btnShareService->isEnabled());
    EXPECT_TRUE(o().btnAddPhoto->isEnabled());
    EXPECT_EQ(o().txtZoomLevel->stringValue(), "100 %");
    EXPECT_TRUE(o().progressBar->isHidden());
    // Colour channels run from 0 to 1, so the 8-bit values 250, 186 and 26 are divided by 255,
    // giving about 0.98, 0.73 and 0.10.
    EXPECT_EQ(o().progressBar->progressColor(), Color(250 / 255.0, 186 / 255.0, 26 / 255.0));
    EXPECT_TRUE(o().imgDualModeDivider->isHidden());
    EXPECT_EQ(o().btnAddPhoto->toolTip(), "Open Image");
    EXPECT_EQ(o().btnExport->toolTip(), "Save");
    EXPECT_EQ(o().btnShareService->toolTip(), "Share");
    // The empty state: the hint and the drop area, no preview, no right column.
    EXPECT_FALSE(o().txtAddPhoto->isHidden());
    EXPECT_FALSE(o().leftBox->isHidden());
    EXPECT_TRUE(o().vwPreviewContainer->isHidden());
    EXPECT_TRUE(o().vwRightContainer->isHidden());
    // With the right column hidden the main area takes the view's full width, and its y equals the
    // bottom bar's height, so it begins where that bar ends.
    EXPECT_EQ(o().vwMainContainer->frame().width(), screen().view()->frame().width());
    EXPECT_EQ(o().vwMainContainer->frame().y(), o().vwBottom->frame().height());
    EXPECT_EQ(o().leftBox->delegate(), &screen());
    // The engine objects exist before any image can be opened.
    EXPECT_NE(s().grabcut, nullptr);
    EXPECT_NE(s().faceBlurMgr, nullptr);
    EXPECT_NE(s().grabCutController, nullptr);
    // Compared with a freshly made object, which covers every field its equality looks at without
    // naming them here.
    EXPECT_EQ(s().rotateObject, engine::RotateObject{});
    // The paint and foreground halves of the segments are on.
    EXPECT_EQ(o().btnPaint->state(), ControlStateValueOn);
    EXPECT_EQ(o().btnEraser->state(), ControlStateValueOff);
    EXPECT_EQ(o().btnForground->state(), ControlStateValueOn);
    EXPECT_EQ(o().btnBackground->state(), ControlStateValueOff);
    EXPECT_EQ(o().btnBackground->titleColor(), Color::gray(147 / 255.0));
}

TEST_F(EditingScreen, TheTopBarTakesTheWindowsTitleBar) {
    EXPECT_EQ(screen().windowMain(), window.get());
    EXPECT_EQ(window->titleBarView(), o().vwTopContainer);
    EXPECT_EQ(window->titleBarHeight(), 40);
    EXPECT_FALSE(window->showsTitle());
    // The system's own close button must stay hidden, because the top bar that replaces the title
    // bar brings its own.
    EXPECT_TRUE(window->standardWindowButton(TitleBarWindow::WindowButton::Close)->isHidden());
    // Announced again (the controller reinstalls the screen), nothing is lost.
    NotificationCenter::defaultCenter().postNotificationName("notificationSetupHeader", {},
                                                             {{"WINDOW_OBJECT", static_cast<Window*>(window.get())}});
    EXPECT_EQ(window->titleBarView(), o().vwTopContainer);
    // The first frame: a fifteenth of the free width and a twentieth of its
    // height in, at least 1300 points wide. 1440 x 877 at (0, 23) gives 96
    // and 43.85, and a width of 1248 raised to 1300.
    struct FrameCase {
        // The input is the part of the screen free for windows; the second rectangle is the window
        // frame expected from it.
        Rect visible, frame;
    };
    // In the second case 1920 / 15 = 128 and 1080 / 20 = 54 are taken off both sides, leaving 1920
    // - 256 = 1664 by 1080 - 108 = 972. The third sits exactly on the limit: 1500 - 200 = 1300, so
    // the minimum changes nothing. The first also shows that the free area's own origin is added:
    // 23 + 43.85 = 66.85.
    for (const FrameCase& c : {FrameCase{Rect(0, 23, 1440, 877), Rect(96, 66.85, 1300, 789.3)},
                               FrameCase{Rect(0, 0, 1920, 1080), Rect(128, 54, 1664, 972)},
                               FrameCase{Rect(0, 0, 1500, 900), Rect(100, 45, 1300, 810)}}) {
        SCOPED_TRACE(testing::PrintToString(c.visible));
        // A static function of the rectangle alone, so these cases hold on a screen of any size;
        // only the real window's frame further down depends on the machine.
        const Rect f = screen::MainScreenViewController::titleBarWindowFrame(c.visible);
        EXPECT_NEAR(f.x(), c.frame.x(), 1e-4);
        EXPECT_NEAR(f.y(), c.frame.y(), 1e-4);
        EXPECT_NEAR(f.width(), c.frame.width(), 1e-4);
        EXPECT_NEAR(f.height(), c.frame.height(), 1e-4);
    }
    // The test screen is 1920 x 1080 with nothing on it.
    const std::optional<Screen> main = Screen::mainScreen();
    ASSERT_TRUE(main);
    // The skip leaves the test at this point, after the computed cases have already been checked.
    if (main->visibleFrame() != Rect(0, 0, 1920, 1080)) GTEST_SKIP() << "made for the 1920 x 1080 test screen";
    const Rect f = window->frame();
    // A real window sits on whole pixels, hence a tolerance of one point where the computed frames
    // above allow only 1e-4.
    EXPECT_NEAR(f.x(), 128, 1);
    EXPECT_NEAR(f.y(), 54, 1);
    EXPECT_NEAR(f.width(), 1664, 1);
    EXPECT_NEAR(f.height(), 972, 1);
}

TEST_F(EditingScreen, FivePerModeRecordsOnlyCustomWithoutEdgeSoftness) {
    auto& records = s().arrSavedSlidersSettingsObjects;
    // Asserted rather than expected, since the loop indexes the five records and must not run past
    // a shorter list.
    ASSERT_EQ(records.size(), 5u);
    for (int mode = 0; mode < 5; ++mode) {
        const engine::CoreFilterObject& r = records[size_t(mode)];
        SCOPED_TRACE(mode);
        EXPECT_EQ(r.brushDiameter.floatValue(), 40);
        EXPECT_EQ(r.brushHardness.floatValue(), 0);
        EXPECT_EQ(r.brushDiameterAuto.floatValue(), 20);
        EXPECT_EQ(r.blurAmount.floatValue(), 15);
        // The index is the mode's number, and 1 is the Custom mode: its edge softness starts at 0,
        // that of the other four at 50.
        EXPECT_EQ(r.edgeblurAmount.floatValue(), mode == 1 ? 0 : 50);
        EXPECT_EQ(r.highlightsAmount.floatValue(), 100);
        EXPECT_EQ(r.saturationAmount.floatValue(), 50);
        EXPECT_EQ(r.inFocusBrightness.floatValue(), 0);
        EXPECT_EQ(r.inFocusVividness.floatValue(), 50);
        EXPECT_EQ(r.vignetteAmount.floatValue(), 0);
        EXPECT_EQ(r.motionBlurAmount.floatValue(), 0);
        EXPECT_EQ(r.strPresetTitle, std::string());
        EXPECT_FALSE(r.colorVignette.has_value());
    }
}

// Each slider and its field, as the settings snapshot pairs them.
struct Pair {
    const char* name;
    // Pointers to members instead of pointers to controls: the table exists before any screen
    // does, and each test applies it to its own outlets with o().*p.slider.
    Slider* MainScreenOutlets::*slider;
    TextField* MainScreenOutlets::*field;
    // True when the field drops typed letters, so that "4x" leaves "4"; false when it keeps them.
    bool formatted;
};

// Both tests that follow walk this table, so a slider added to the screen is covered by them once
// it has a row here.
const Pair kPairs[] = {
    {"BrushDiameter", &MainScreenOutlets::sliderBrushDiameter, &MainScreenOutlets::txtBrushDiameter, true},
    {"BrushHardness", &MainScreenOutlets::sliderBrushHardness, &MainScreenOutlets::txtBrushHardness, true},
    {"BrushSizeAuto", &MainScreenOutlets::sliderBrushSizeAuto, &MainScreenOutlets::txtBrushSizeAuto, true},
    {"Blur", &MainScreenOutlets::sliderBlurAmount, &MainScreenOutlets::txtBlurAmount, true},
    {"EdgeBlur", &MainScreenOutlets::sliderEdgeBlurAmount, &MainScreenOutlets::txtEdgeBlurAmount, false},
    {"Vignette", &MainScreenOutlets::sliderVignette, &MainScreenOutlets::txtVignette, true},
    {"Contrast", &MainScreenOutlets::sliderContrast, &MainScreenOutlets::txtContrast, true},
    {"Highlights", &MainScreenOutlets::sliderHighlights, &MainScreenOutlets::txtHighlights, true},
    {"Saturation", &MainScreenOutlets::sliderSaturation, &MainScreenOutlets::txtSaturation, true},
    {"Warmth", &MainScreenOutlets::sliderWarmth, &MainScreenOutlets::txtWarmth, true},
    {"MotionBlur", &MainScreenOutlets::sliderMotionBlurAmount, &MainScreenOutlets::txtMotionBlurAmount, true},
    {"Twist", &MainScreenOutlets::sliderMotionRadialTwist, &MainScreenOutlets::txtMotionRadialTwist, true},
    {"LinearAngle", &MainScreenOutlets::sliderMotionLinearAngle, &MainScreenOutlets::txtMotionLinearAngle, true},
    {"InFocusBrightness", &MainScreenOutlets::sliderInFocusBrightness, &MainScreenOutlets::txtInFocusBrightness, true},
    {"InFocusSharpness", &MainScreenOutlets::sliderInFocusSharpness, &MainScreenOutlets::txtInFocusSharpness, false},
    {"InFocusClarity", &MainScreenOutlets::sliderInFocusClarity, &MainScreenOutlets::txtInFocusClarity, true},
    {"InFocusVividness", &MainScreenOutlets::sliderInFocusVividness, &MainScreenOutlets::txtInFocusVividness, true},
    {"InFocusWarmth", &MainScreenOutlets::sliderInFocusWarmth, &MainScreenOutlets::txtInFocusWarmth, true},
    {"RotateAngle", &MainScreenOutlets::sliderRoateAngle, &MainScreenOutlets::txtRoateAngle, true},
};

TEST_F(EditingScreen, EverySliderHasARangeAroundItsResetValueAndAnAction) {
    // Puts the sliders and fields at their reset values first, so the range and text checks below
    // judge those values and not whatever loading left.
    screen().resetAllSlidersAndTextfields();
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.name);
        Slider* slider = o().*p.slider;
        TextField* field = o().*p.field;
        ASSERT_NE(slider, nullptr);
        ASSERT_NE(field, nullptr);
        // Strictly less, because equal ends would leave the knob no travel.
        EXPECT_LT(slider->minValue(), slider->maxValue());
        EXPECT_GE(slider->doubleValue(), slider->minValue());
        EXPECT_LE(slider->doubleValue(), slider->maxValue());
        // The target and the action work as a pair: the action names what is to be called on the
        // target, so a slider lacking either would move without the screen hearing of it.
        EXPECT_EQ(slider->target(), &screen());
        EXPECT_FALSE(slider->action().empty());
        EXPECT_EQ(field->delegate(), &screen());
        if (p.slider != &MainScreenOutlets::sliderRoateAngle) {  // the rotation has its own reset
            // The field shows the slider's value as a plain whole number, for example "50", with
            // no decimals and no unit.
            EXPECT_EQ(field->stringValue(), std::to_string(slider->intValue()));
        }
    }
    // Warmth spans 4000 K .. 9000 K, saturation is neutral at its middle.
    EXPECT_EQ(o().sliderWarmth->minValue(), -100);
    EXPECT_EQ(o().sliderWarmth->maxValue(), 100);
    EXPECT_EQ(o().sliderSaturation->doubleValue(), 50);
    // Highlights rests at the upper end of its range, so from its reset value it can only be
    // lowered.
    EXPECT_EQ(o().sliderHighlights->doubleValue(), o().sliderHighlights->maxValue());
}

TEST_F(EditingScreen, OnlyTheEdgeBlurAndSharpnessFieldsTakeLetters) {
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.name);
        TextField* field = o().*p.field;
        // Keys go to the line edit inside the field, the widget that takes real typing, so
        // whatever filters the input gets its say.
        auto* editor = field->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // Emptied first: a field still holding a value such as 40 would mix it with the typed
        // characters and spoil the comparison.
        field->setStringValue("");
        QTest::keyClicks(editor, "4x");
        // The digit proves that typing arrives at all; without it, a field that ignored every key
        // would look like one that filters letters.
        EXPECT_EQ(field->stringValue(), p.formatted ? "4" : "4x");
    }
}

TEST_F(EditingScreen, TheInitialImageLoadsATenthOfASecondAfterItsNotice) {
    const std::string photo = writePhoto("first.jpg", 60, 40);
    NotificationCenter::defaultCenter().postNotificationName("notificationLoadInitialImage", photo);
    // Checked before the event loop runs again: had the notice loaded the photo on the spot, its
    // path would already be here.
    EXPECT_EQ(s().imageUrl, "");
    // The delayed load needs a running event loop, which the wait supplies.
    EXPECT_TRUE(waitFor([&] { return s().imageUrl == photo; }));
    EXPECT_NE(s().inputImage, nullptr);
}

// What the pointer's entry into the image and its exit do to the tool
// views, mode by mode: each view is shown, hidden or left as it was.
enum class Seen { Kept, Shown, Hidden };
struct PointerRow {
    const char* name;
    // Written into the state's tool type as it stands, so it must match the program's own mode
    // numbers.
    int32_t mode;
    bool overlayPicture;  // an overlay picture exists (the overlay mode's condition)
    Seen host, canvas, overlay, text;  // on entry
    Seen hostOut, canvasOut;           // on exit; the overlay and text views are kept
};
using testing_support::PrintTo;

// EditingScreen already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PointerOverTheImage : public EditingScreen, public ::testing::WithParamInterface<PointerRow> {};

TEST_P(PointerOverTheImage, ShowsAndHidesTheModesToolViews) {
    const PointerRow& row = GetParam();
    // The mode is set straight in the state and not chosen through the menu, so what is judged is
    // how the notices read the mode.
    s().toolType = row.mode;
    // A row's flag asks only whether an overlay picture exists, so a tiny blank one will do.
    if (row.overlayPicture) s().overlayImage = Image::make(Size(10, 10));
    // The views, both expectation lists and the names are joined by index, so all four arrays must
    // keep the same order.
    View* const views[] = {o().touchDrawView, o().paintView, o().imageWatermarkView, o().textWatermarkView};
    const Seen in[] = {row.host, row.canvas, row.overlay, row.text};
    const Seen out[] = {row.hostOut, row.canvasOut, Seen::Kept, Seen::Kept};
    const char* names[] = {"tool host", "painting canvas", "overlay-shape view", "text view"};
    // Gives the expected hidden flag: Kept repeats the state from before the notice, Hidden gives
    // true and Shown gives false.
    auto expect = [](Seen seen, bool wasHidden) { return seen == Seen::Kept ? wasHidden : seen == Seen::Hidden; };
    // Both starting states are needed. A view expected to be hidden that starts hidden would pass
    // even if the notice did nothing, and a kept view must be seen to stay both ways.
    for (bool hiddenBefore : {false, true}) {
        for (const auto& [notice, seen] : {std::pair{screen::kNotificationMouseIn, in},
                                           std::pair{screen::kNotificationMouseout, out}}) {
            // Set again before each notice, so the exit is not judged on what the entry left.
            for (View* v : views) v->setHidden(hiddenBefore);
            NotificationCenter::defaultCenter().postNotificationName(notice);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(views[i]->isHidden(), expect(seen[i], hiddenBefore))
                    << names[i] << " after " << notice << ", hidden before: " << hiddenBefore;
        }
    }
}

// One-letter names keep the rows below readable as columns: host, canvas, overlay and text on
// entry, then host and canvas on exit.
constexpr Seen K = Seen::Kept, S = Seen::Shown, H = Seen::Hidden;
// The Custom row, for example, reads: entry hides the tool host and shows the painting canvas,
// exit hides the canvas again, the rest stays. Mode 5 appears twice because its overlay view is
// shown only when a picture exists. The first column becomes part of the test's name, so it must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    EveryMode, PointerOverTheImage,
    ::testing::Values(PointerRow{"Edge", 0, false, K, S, K, K, K, H},
                      PointerRow{"Custom", 1, false, H, S, K, K, K, H},
                      PointerRow{"CustomErase", 11, false, H, S, K, K, K, H},
                      PointerRow{"Circular", 2, false, S, K, K, K, H, K},
                      PointerRow{"Horizontal", 3, false, S, K, K, K, H, K},
                      PointerRow{"Vertical", 4, false, S, K, K, K, H, K},
                      PointerRow{"Blend", 9, false, S, K, K, K, H, K},
                      PointerRow{"AutoRect", 12, false, S, K, K, K, K, K},
                      PointerRow{"OverlayWithPicture", 5, true, H, K, S, K, K, K},
                      PointerRow{"OverlayWithout", 5, false, H, K, K, K, K, K},
                      PointerRow{"TextEditor", 13, false, H, K, K, S, K, K},
                      PointerRow{"Crop", 6, false, K, K, K, K, K, K},
                      PointerRow{"EdgeStrokes", 8, false, K, K, K, K, K, K},
                      PointerRow{"Rotate", 7, false, H, K, K, K, K, K},
                      PointerRow{"Face", 10, false, H, K, K, K, K, K},
                      PointerRow{"None", 14, false, H, K, K, K, K, K}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditingScreen, APickedPointBecomesTheZoomBlurCentre) {
    // A fixed frame gives easy fractions: 100 / 400 = 0.25 and 150 / 200 = 0.75. The centre is
    // kept as a share of the view's size, not in points.
    o().imgvwAfterBokesh->setFrame(Rect(0, 0, 400, 200));
    NotificationCenter::defaultCenter().postNotificationName(screen::kNotificationCenterPointUpdated, {},
                                                             {{"point", Point(100, 150)}});
    EXPECT_EQ(s().motionBlurCenter, Point(0.25, 0.75));
}

// Two points span a rectangle whichever way round they come.
struct SpanCase {
    const char* name;
    Point start, end;
    double widthScale, heightScale;
    Rect rect;
};

// The function under test is static and needs no screen, so these cases run without the fixture's
// window.
class TouchedRect : public ::testing::TestWithParam<SpanCase> {};

TEST_P(TouchedRect, SpansThePointsScaledPerAxis) {
    const SpanCase& c = GetParam();
    EXPECT_EQ(screen::MainScreenViewController::getTouchedRect(c.start, c.end, c.widthScale, c.heightScale), c.rect);
    // The scales may be left out of the call; where a row's scales are both 1, the shorter call
    // must give the same rectangle.
    if (c.widthScale == 1 && c.heightScale == 1) {
        EXPECT_EQ(screen::MainScreenViewController::getTouchedRect(c.start, c.end), c.rect);
    }
}

// In the last row the points span x 10 to 50 and y 20 to 80; doubled across and halved down, that
// is origin (20, 10) and size 80 x 30. Equal points give an empty rectangle that still keeps its
// position.
INSTANTIATE_TEST_SUITE_P(
    Table, TouchedRect,
    ::testing::Values(SpanCase{"DownRight", Point(10, 20), Point(50, 80), 1, 1, Rect(10, 20, 40, 60)},
                      SpanCase{"UpLeft", Point(50, 80), Point(10, 20), 1, 1, Rect(10, 20, 40, 60)},
                      SpanCase{"Crossed", Point(50, 20), Point(10, 80), 1, 1, Rect(10, 20, 40, 60)},
                      SpanCase{"OnePoint", Point(7, 7), Point(7, 7), 1, 1, Rect(7, 7, 0, 0)},
                      SpanCase{"ScaledPerAxis", Point(50, 20), Point(10, 80), 2, 0.5, Rect(20, 10, 80, 30)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditingScreen, TheTouchedRectIsScaledFromTheBeforeImageToTheImageSize) {
    // The view is 400 x 200 and the image 800 x 100, so the scales are 2 and 0.5. The two points
    // span (100, 50) with size 200 x 100, which becomes (200, 25) with size 400 x 50.
    o().imgvwBeforeBokesh->setFrame(Rect(0, 0, 400, 200));
    s().startPoint = Point(300, 50);
    s().endPoint = Point(100, 150);
    EXPECT_EQ(screen().getTouchedRectWithImageSize(Size(800, 100)), Rect(200, 25, 400, 50));
    // A view without size would mean dividing by zero; the result is the default rectangle,
    // although the two points are still set.
    o().imgvwBeforeBokesh->setFrame(Rect(0, 0, 0, 0));
    EXPECT_EQ(screen().getTouchedRectWithImageSize(Size(800, 100)), Rect());  // nothing to scale from
}

// The screen's own window buttons: minimise, and zoom in and out (the
// minimise button off while zoomed); a zoom asked for while a render runs
// changes nothing of the window.
TEST_F(EditingScreen, TheWindowButtonsMinimiseAndZoomButNotWhileARenderRuns) {
    // A real mouse click at the button's centre, so a disabled or covered button would not respond
    // as it might to a direct call.
    auto click = [](Button* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2)); };
    click(o().btnMinimizeWindow);
    // The window system reports a change of window state later, so these states are waited for and
    // not read straight after the click.
    EXPECT_TRUE(waitFor([&] { return window->isMiniaturized(); }));
    window->showNormal();
    ASSERT_TRUE(waitFor([&] { return !window->isMiniaturized(); }));

    click(o().btnZoomWindow);
    EXPECT_TRUE(waitFor([&] { return window->isZoomed(); }));
    EXPECT_TRUE(s().isFullscreenEnable);
    EXPECT_FALSE(o().btnMinimizeWindow->isEnabled());
    EXPECT_EQ(window->collectionBehavior(), unsigned(WindowCollectionBehaviorFullScreenPrimary));
    // Zooming must not bring the system's own buttons back beside the screen's.
    for (auto b : {TitleBarWindow::WindowButton::Close, TitleBarWindow::WindowButton::Miniaturize,
                   TitleBarWindow::WindowButton::Zoom})
        EXPECT_TRUE(window->standardWindowButton(b)->isHidden());
    click(o().btnZoomWindow);
    EXPECT_TRUE(waitFor([&] { return !window->isZoomed(); }));
    EXPECT_FALSE(s().isFullscreenEnable);
    EXPECT_TRUE(o().btnMinimizeWindow->isEnabled());

    // A render held back: the zoom only marks its button.
    screen().updateSelectedImageToBeFilteredWithPath(writePhoto("photo.jpg", 300, 200));
    // The photo has to be ready before renders are held back, so that the render caught below is
    // the one the mode starts.
    ASSERT_TRUE(waitFor([&] { return s().resizedInputImage != nullptr; }));
    // Created before the mode is chosen, so that mode's render meets the gate. Once released it
    // answers with its own preview input, unchanged.
    HeldRenders held(screen(), [](const screen::PreviewRenderInputs& in) { return in.preview; });
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    // Without this wait the click could arrive before the render has begun, and the window would
    // be free to zoom.
    ASSERT_TRUE(waitFor([&] { return screen().renderRequests().isBusy() && s().isRunningAlgorithm; }));
    const Rect frame = window->frame();
    click(o().btnZoomWindow);
    // Gives an unwanted zoom the chance to happen; there is no condition to wait for when nothing
    // should change.
    QApplication::processEvents();
    EXPECT_FALSE(window->isZoomed());
    EXPECT_EQ(window->frame(), frame);
    EXPECT_FALSE(s().isFullscreenEnable);
    EXPECT_TRUE(o().btnMinimizeWindow->isEnabled());
    // The button is put back to off by hand and its handler called directly, so the on state
    // checked next can only come from the handler and not from the mouse click.
    o().btnZoomWindow->setState(ControlStateValueOff);
    screen().btnZoomWindowTapped(o().btnZoomWindow);
    EXPECT_EQ(o().btnZoomWindow->state(), ControlStateValueOn) << "only its button is marked";
    EXPECT_FALSE(window->isZoomed());
    held.release();
    // Both queues must run dry before the test ends, so no render or mask work is still under way
    // when the screen is taken down.
    ASSERT_TRUE(waitFor([&] { return !screen().renderRequests().isBusy() && !screen().maskRequests().isBusy(); }));
}

TEST_F(EditingScreen, RateOpensTheProgramsRatingPage) {
    AddressCatcher catcher;
    // Sends https addresses to the catcher, so the click opens no browser.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    Button* rate = nullptr;
    // The button is looked up by its title among the top bar's direct subviews; if several carried
    // it, the last would be taken.
    for (View* v : o().vwTopContainer->subviews())
        if (auto* b = dynamic_cast<Button*>(v); b && b->title() == "Rate") rate = b;
    ASSERT_NE(rate, nullptr);
    QTest::mouseClick(rate, Qt::LeftButton, {}, QPoint(rate->width() / 2, rate->height() / 2));
    // The handler is registered for the whole process, so it is removed before the checks on the
    // result, where a failed assertion would leave the test early.
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(catcher.opened.size(), 1u);
    EXPECT_EQ(catcher.opened[0], "https://vistrane.example/rate");
}

TEST_F(EditingScreen, ClosingWithNoImageClosesAtOnce) {
    QTest::mouseClick(o().btnCloseWindow, Qt::LeftButton, {}, QPoint(5, 5));
    // Read without a wait: with no image there is nothing to ask about, so the window must be gone
    // by the time the click returns.
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(o().windowSaveChanges->isVisible());
}

}  // namespace
}  // namespace screen_tests

#include "SetUpTests.moc"
