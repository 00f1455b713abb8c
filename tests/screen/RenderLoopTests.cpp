// The render loop seen from the screen: the shape modes' masks and renders,
// typed values, the resets, and the ordering of results under fast input.

#include "tests/screen/ScreenFixture.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/ApplicationState.h"
#include "engine/FocusComposition.h"
#include "resources/BundleResources.h"
#include "platform/ui/Slider.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PoolBlocker.h"
#include "tools/FocusMasks.h"
#include "tools/ImageWatermarkView.h"

namespace screen_tests {

using namespace platform;
using namespace platform::ui;
using testing_support::pixelAt;
using screen::MainScreenOutlets;

namespace {

bool samePixels(const ImageRef& a, const ImageRef& b) {
    return a && b && a->size() == b->size() && a->bitmap() == b->bitmap();
}

// Mean absolute channel difference of two same-sized pictures over a box
// (bitmap pixels, row 0 at the top).
double boxDifference(const Image& a, const Image& b, int x0, int y0, int w, int h) {
    double sum = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const auto p = pixelAt(a, x, y), q = pixelAt(b, x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return sum / (3.0 * w * h);
}

}  // namespace

class RenderLoop : public EditingScreen {
protected:
    void SetUp() override {
        EditingScreen::SetUp();
        // Fine detail everywhere, so a blur shows wherever it falls.
        QImage photo(600, 400, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, ((x / 3 + y / 3) % 2) ? qRgb(230, 200, 60) : qRgb(30, 60, 140));
        ASSERT_TRUE(photo.save(QString::fromStdString(path("texture.png"))));
        screen().updateSelectedImageToBeFilteredWithPath(path("texture.png"));
        ASSERT_TRUE(waitFor([&] { return s().resizedInputImage != nullptr; }));
        ASSERT_NE(o().imgvwAfterBokesh, nullptr);
        ASSERT_NE(o().touchDrawView, nullptr);
    }

    // Every request made so far has answered, and no timing of the rate is
    // on its way to replace the rate a test sets.
    bool settled() {
        return !screen().renderRequests().isBusy() && !screen().maskRequests().isBusy() &&
               !screen().shapeSettlePending() && !screen().rateTimingPending();
    }
    bool waitUntilSettled() {
        // A new overlay reports its shape once 0.05 s after it is made.
        QTest::qWait(120);
        return waitFor([&] { return settled(); });
    }
    ImageRef shown() const { return o().imgvwAfterBokesh->image(); }
    // What the preview road makes of the screen's current settings and mask.
    ImageRef expected() {
        return engine::composePreviewImage(s().resizedInputImage, s().maskImage,
                                           screen().createPresetObjectFromSettingWithTitle(""));
    }
    Slider* slider(Slider* MainScreenOutlets::*field) const { return o().*field; }
    // Renders wait until released (at the latest when the test ends), then
    // compose the preview as the screen's own renderer does.
    HeldRenders holdRenders() {
        return HeldRenders(screen(), [](const screen::PreviewRenderInputs& in) {
            return engine::composePreviewImage(in.preview, in.mask, in.snapshot, in.overlay);
        });
    }
    // The rate at which the preview takes that long to render.
    void setRateForPreviewSeconds(double seconds) {
        const Size preview = s().resizedInputImage->size();
        engine::ApplicationState::shared().setPixelsProcessRate(int64_t(preview.width * preview.height / seconds));
    }
};

// Each shape mode runs its own mask road and renders the settings: the
// background is blurred and the in-focus area keeps the photo's detail.
TEST_F(RenderLoop, ShapeModesRenderTheirMaskAndSettings) {
    struct Setting {
        const char* name;
        double blur, edge, vignette;
    };
    const Setting settings[] = {{"defaults", 15, 50, 0}, {"strong blur, hard edge", 60, 0, 10}};
    struct Mode {
        int mode;
        // Sample boxes in fractions of the preview (x, y from the top).
        double sharpX, sharpY, blurX, blurY;
    };
    const Mode modes[] = {
        {screen::ToolTypeCircular, 0.45, 0.45, 0.0, 0.0},
        {screen::ToolTypeHorizontal, 0.45, 0.45, 0.45, 0.0},
        {screen::ToolTypeVertical, 0.45, 0.45, 0.0, 0.45},
    };
    for (const Mode& m : modes) {
        screen().setupRightSettingOptionWithSelectionIndex(m.mode);
        for (const Setting& st : settings) {
            SCOPED_TRACE(testing::Message() << "mode " << m.mode << ", " << st.name);
            o().sliderBlurAmount->setDoubleValue(st.blur);
            o().sliderEdgeBlurAmount->setDoubleValue(st.edge);
            o().sliderVignette->setDoubleValue(st.vignette);
            screen().sliderBlurAmountValueChange(o().sliderBlurAmount);
            ASSERT_TRUE(waitUntilSettled());
            EXPECT_EQ(s().toolType, m.mode);
            EXPECT_FALSE(s().isRunningAlgorithm);
            // The mode's own mask, drawn from the tool host's shape.
            const tools::ToolGeometry g = o().touchDrawView->geometrySnapshot();
            const ImageRef road = m.mode == screen::ToolTypeCircular ? tools::FocusMasks::maskImageWithOval(g)
                                                                      : tools::FocusMasks::maskImageWithLineRect(g);
            ASSERT_TRUE(samePixels(s().maskImage, road));
            const ImageRef out = shown();
            ASSERT_TRUE(samePixels(out, expected()));
            const Image& preview = *s().resizedInputImage;
            const int W = preview.pixelsWide(), H = preview.pixelsHigh(), box = std::max(8, W / 10);
            const double sharp =
                boxDifference(*out, preview, int(m.sharpX * W), int(m.sharpY * H), box, box);
            const double blurred = boxDifference(*out, preview, int(m.blurX * W), int(m.blurY * H), box, box);
            EXPECT_LT(sharp, 3.0);
            EXPECT_GT(blurred, 3 * sharp + 2.0);
        }
    }
}

// The mask task draws the shape as it was when the task was queued: the
// oval moved again before the task could run leaves the mask alone.
TEST_F(RenderLoop, TheMaskTaskDrawsTheShapeCopiedWhenItWasQueued) {
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    ASSERT_TRUE(waitUntilSettled());
    tools::TouchDrawView* host = o().touchDrawView;
    ASSERT_TRUE(host && host->oval());
    auto at = [&](Point p) {
        return host->mapTo(window.get(), QPoint(int(std::lround(p.x)), int(std::lround(host->height() - p.y))));
    };
    const uint64_t masks = screen().maskRequests().lastRequested();
    tools::ToolGeometry queued;
    {
        testing_support::PoolBlocker busy;
        // The oval dragged by its body; its release queues the mask task.
        const Point from = host->getOvalRect().center(), to(from.x - 60, from.y + 30);
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at(from));
        QTest::mouseMove(window->windowHandle(), at(Point(from.x - 30, from.y + 15)));
        QTest::mouseMove(window->windowHandle(), at(to));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at(to));
        ASSERT_GT(screen().maskRequests().lastRequested(), masks);
        queued = host->geometrySnapshot();
        ASSERT_NEAR(queued.ovalRect.center().x, from.x - 60, 1);
        // Moved again before the task runs, without telling the screen.
        const Rect elsewhere = queued.ovalRect.offsetBy(120, -60);
        host->oval()->setFrame(elsewhere);
        ASSERT_EQ(host->getOvalRect(), elsewhere);
    }
    ASSERT_TRUE(waitUntilSettled());
    ASSERT_TRUE(samePixels(s().maskImage, tools::FocusMasks::maskImageWithOval(queued)));
}

// Values typed into a field are clamped to the slider, written back as
// whole numbers and then act as the slider itself would: a burst of
// keystrokes is one apply and one render; brush fields render nothing.
TEST_F(RenderLoop, TypedValuesAreClampedRewrittenAndActLikeTheSlider) {
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    ASSERT_TRUE(waitUntilSettled());
    struct Case {
        TextField* MainScreenOutlets::*field;
        Slider* MainScreenOutlets::*slider;
        const char* typed;
        const char* shown;
        double value;  // the slider's value after the apply
        bool renders;
    };
    const Case cases[] = {
        {&MainScreenOutlets::txtVignette, &MainScreenOutlets::sliderVignette, "250", "30", 30, true},
        {&MainScreenOutlets::txtContrast, &MainScreenOutlets::sliderContrast, "999", "400", 400, true},
        {&MainScreenOutlets::txtMotionRadialTwist, &MainScreenOutlets::sliderMotionRadialTwist, "12.6", "13", 12.6, true},
        // This field takes any text; what is no number reads as 0.
        {&MainScreenOutlets::txtInFocusSharpness, &MainScreenOutlets::sliderInFocusSharpness, "x", "0", 0, true},
        {&MainScreenOutlets::txtBrushHardness, &MainScreenOutlets::sliderBrushHardness, "250", "100", 100, false},
        {&MainScreenOutlets::txtBrushDiameter, &MainScreenOutlets::sliderBrushDiameter, "1", "5", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TextField* field = o().*c.field;
        ASSERT_NE(field, nullptr);
        QLineEdit* editor = field->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->clear();
        const uint64_t before = screen().renderRequests().lastRequested();
        QTest::keyClicks(editor, c.typed);
        QElapsedTimer typed;
        typed.start();
        QTest::qWait(200);
        // Only while the half second after the last key has surely not passed.
        if (typed.elapsed() < 450) {
            EXPECT_EQ(screen().renderRequests().lastRequested(), before) << "applied before the half second";
        }
        ASSERT_TRUE(waitFor([&] { return field->stringValue() == c.shown; })) << field->stringValue();
        QTest::qWait(100);
        EXPECT_DOUBLE_EQ((o().*c.slider)->doubleValue(), c.value);
        EXPECT_EQ(screen().renderRequests().lastRequested(), before + (c.renders ? 1 : 0));
        ASSERT_TRUE(waitUntilSettled());
    }
    EXPECT_TRUE(samePixels(shown(), expected()));
}

// Each group reset returns its sliders to the defaults and leaves the
// other groups alone; the reset of the current effect brings back the
// mode's own defaults and its first shape.
TEST_F(RenderLoop, ResetsReturnTheirGroupToTheDefaults) {
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeHorizontal);
    ASSERT_TRUE(waitUntilSettled());
    struct Row {
        Slider* MainScreenOutlets::*slider;
        int group;
        double value;
    };
    const Row rows[] = {
        {&MainScreenOutlets::sliderBrushDiameter, 0, 40}, {&MainScreenOutlets::sliderBrushSizeAuto, 0, 20},
        {&MainScreenOutlets::sliderBlurAmount, 1, 15},    {&MainScreenOutlets::sliderEdgeBlurAmount, 1, 50},
        {&MainScreenOutlets::sliderHighlights, 1, 100},   {&MainScreenOutlets::sliderMotionBlurAmount, 1, 0},
        {&MainScreenOutlets::sliderMotionRadialTwist, 2, 0}, {&MainScreenOutlets::sliderInFocusVividness, 3, 50},
        {&MainScreenOutlets::sliderInFocusClarity, 3, 0},
    };
    // Seven off the reset value, inside the slider's range.
    auto off = [&](const Row& r) { return r.value + 7 <= slider(r.slider)->maxValue() ? r.value + 7 : r.value - 7; };
    auto scramble = [&] {
        for (const Row& r : rows) slider(r.slider)->setDoubleValue(off(r));
    };
    View tagged;
    for (int group = 0; group < 4; ++group) {
        SCOPED_TRACE(group);
        scramble();
        tagged.setTag(group);
        screen().btnResetSliderSettingsTapped(&tagged);
        for (const Row& r : rows) {
            const bool inGroup = r.group == group || (group == 2 && r.slider == &MainScreenOutlets::sliderMotionBlurAmount);
            EXPECT_DOUBLE_EQ(slider(r.slider)->doubleValue(), inGroup ? r.value : off(r));
        }
        char text[16];
        std::snprintf(text, sizeof text, "%.0f", o().sliderBlurAmount->doubleValue());
        EXPECT_EQ(o().txtBlurAmount->stringValue(), text);
        ASSERT_TRUE(waitUntilSettled());
    }

    // The current effect: moved band and scrambled sliders come back.
    scramble();
    const Rect firstInner = s().hLineRectInner;
    s().hLineRectInner.origin.y += 0.1;
    screen().handleSliderBlurRegion(nullptr);
    ASSERT_TRUE(waitUntilSettled());
    QElapsedTimer sinceReset;
    sinceReset.start();
    screen().btnResetCurrentEffectTapped(nullptr);
    ASSERT_TRUE(waitUntilSettled());
    const engine::CoreFilterObject defaults = screen::MainScreenViewController::initialSettingsForMode(3);
    EXPECT_EQ(o().sliderBlurAmount->floatValue(), defaults.blurAmount.floatValue());
    EXPECT_EQ(o().sliderEdgeBlurAmount->floatValue(), defaults.edgeblurAmount.floatValue());
    EXPECT_EQ(o().sliderInFocusVividness->floatValue(), defaults.inFocusVividness.floatValue());
    EXPECT_EQ(s().hLineRectInner, firstInner);
    EXPECT_TRUE(samePixels(shown(), expected()));
    // Locked for a second (checked only while the second has surely not
    // passed: an instrumented run may take longer to get here).
    const Rect inner = s().hLineRectInner;
    s().hLineRectInner.origin.y += 0.1;
    if (sinceReset.elapsed() < 900) {
        screen().btnResetCurrentEffectTapped(nullptr);
        EXPECT_NE(s().hLineRectInner, inner);
    }
}

// A click on a slider's track moves it, and its number field shows the new
// value at once, for every slider of the panels each mode shows.
TEST_F(RenderLoop, EveryNumberFieldFollowsItsSliderUnderTheMouse) {
    using O = MainScreenOutlets;
    struct Pair {
        const char* name;
        Slider* slider;
        TextField* field;
    };
    // The background and in-focus panels, under every shape mode's own.
    const auto stacked = [](const O& o) {
        return std::vector<Pair>{{"Blur", o.sliderBlurAmount, o.txtBlurAmount},
                                 {"EdgeBlur", o.sliderEdgeBlurAmount, o.txtEdgeBlurAmount},
                                 {"Vignette", o.sliderVignette, o.txtVignette},
                                 {"Contrast", o.sliderContrast, o.txtContrast},
                                 {"Highlights", o.sliderHighlights, o.txtHighlights},
                                 {"Saturation", o.sliderSaturation, o.txtSaturation},
                                 {"Warmth", o.sliderWarmth, o.txtWarmth},
                                 {"MotionBlur", o.sliderMotionBlurAmount, o.txtMotionBlurAmount},
                                 {"Twist", o.sliderMotionRadialTwist, o.txtMotionRadialTwist},
                                 {"Brightness", o.sliderInFocusBrightness, o.txtInFocusBrightness},
                                 {"Sharpness", o.sliderInFocusSharpness, o.txtInFocusSharpness},
                                 {"Clarity", o.sliderInFocusClarity, o.txtInFocusClarity},
                                 {"Vividness", o.sliderInFocusVividness, o.txtInFocusVividness},
                                 {"InFocusWarmth", o.sliderInFocusWarmth, o.txtInFocusWarmth}};
    };
    const auto with = [](std::vector<Pair> own, std::vector<Pair> more) {
        own.insert(own.end(), more.begin(), more.end());
        return own;
    };
    struct Mode {
        const char* name;
        int32_t mode;
        std::function<std::vector<Pair>(const O&)> pairs;
    };
    const Mode modes[] = {
        {"Custom", screen::ToolTypeCustom,
         [&](const O& o) {
             return with({{"Diameter", o.sliderBrushDiameter, o.txtBrushDiameter},
                          {"Hardness", o.sliderBrushHardness, o.txtBrushHardness}},
                         stacked(o));
         }},
        {"Vertical", screen::ToolTypeVertical, stacked},
        {"Shape", screen::ToolTypeOverlay,
         [&](const O& o) {
             const tools::ImageWatermarkView* tool = o.imageWatermarkView;
             return with({{"ShapeRotation", tool->sliderRotateAngle(), tool->txtRotateAngle()},
                          {"ShapeSize", tool->sliderSizeImage(), tool->txtSizeImage()},
                          {"TintStrength", tool->sliderAlpha(), tool->txtAlpha()}},
                         stacked(o));
         }},
        {"Edge", screen::ToolTypeEdge,
         [](const O& o) { return std::vector<Pair>{{"BrushSizeAuto", o.sliderBrushSizeAuto, o.txtBrushSizeAuto}}; }},
        {"Rotate", screen::ToolTypeRotate,
         [](const O& o) { return std::vector<Pair>{{"RotateAngle", o.sliderRoateAngle, o.txtRoateAngle}}; }},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        screen().setupRightSettingOptionWithSelectionIndex(m.mode);
        ASSERT_TRUE(waitUntilSettled());
        for (const Pair& p : m.pairs(o())) {
            SCOPED_TRACE(p.name);
            Slider* s = p.slider;
            TextField* field = p.field;
            ASSERT_TRUE(s && field);
            ASSERT_FALSE(s->isHiddenOrHasHiddenAncestor());
            const double before = s->doubleValue();
            QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() * 3 / 4, s->height() / 2));
            ASSERT_GT(std::abs(s->doubleValue() - before), 1) << "the click moved the slider";
            // Whole numbers, rounded or cut.
            EXPECT_NEAR(field->doubleValue(), s->doubleValue(), 1) << field->stringValue();
        }
        ASSERT_TRUE(waitUntilSettled());
    }
}

// Renders held back on purpose: requests made meanwhile wait (the newest
// replaces the one waiting), results show oldest to newest, the flag stays
// up until the last one answers, and the screen ends on the newest.
TEST_F(RenderLoop, HeldBackRendersEndOnTheNewestSettings) {
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    ASSERT_TRUE(waitUntilSettled());
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        std::set<uint64_t> released;
        std::vector<uint64_t> started;
    };
    auto gate = std::make_shared<Gate>();
    screen().setPreviewRenderer([gate](const screen::PreviewRenderInputs& in) {
        std::unique_lock lock(gate->m);
        gate->started.push_back(in.number);
        gate->cv.wait(lock, [&] { return gate->released.count(in.number) > 0; });
        lock.unlock();
        return engine::composePreviewImage(in.preview, in.mask, in.snapshot, in.overlay);
    });
    std::vector<uint64_t> shownNumbers;
    screen().setPreviewShownHandler([&](uint64_t n, const ImageRef&) { shownNumbers.push_back(n); });
    auto release = [&](uint64_t n) {
        std::lock_guard lock(gate->m);
        gate->released.insert(n);
        gate->cv.notify_all();
    };
    auto started = [&] {
        std::lock_guard lock(gate->m);
        return gate->started;
    };

    const uint64_t first = screen().renderRequests().lastRequested() + 1;
    for (double v : {5.0, 10.0, 20.0}) {
        o().sliderVignette->setDoubleValue(v);
        screen().handleSliderBlurRegion(o().sliderVignette);
    }
    EXPECT_TRUE(s().isRunningAlgorithm);
    ASSERT_TRUE(waitFor([&] { return started().size() == 1; }));
    release(first);
    ASSERT_TRUE(waitFor([&] { return shownNumbers.size() == 1; }));
    EXPECT_EQ(shownNumbers.front(), first);
    // The newest is running now, so the flag stays up.
    EXPECT_TRUE(s().isRunningAlgorithm);
    ASSERT_TRUE(waitFor([&] { return started().size() == 2; }));
    EXPECT_EQ(started().back(), first + 2) << "the replaced request never runs";
    release(first + 2);
    ASSERT_TRUE(waitFor([&] { return !s().isRunningAlgorithm; }));
    EXPECT_EQ(shownNumbers, (std::vector<uint64_t>{first, first + 2}));
    EXPECT_TRUE(samePixels(shown(), expected()));
    release(first + 1);
    screen().setPreviewRenderer(nullptr);
}

// Fifty real pointer moves on the blur slider as fast as the event loop
// takes them: the pictures shown never go back to older settings, and the
// last one is the preview road's picture of the final settings.
TEST_F(RenderLoop, FiftyFastSliderMovesEndOnTheFinalSettings) {
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    ASSERT_TRUE(waitUntilSettled());
    View* panel = o().vwBlur;
    ASSERT_NE(panel, nullptr);
    window->contentView()->addSubview(panel);
    panel->setFrameOrigin(Point(0, 0));
    panel->setHidden(false);
    Slider* blur = o().sliderEdgeBlurAmount;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    std::vector<uint64_t> shownNumbers;
    screen().setPreviewShownHandler([&](uint64_t n, const ImageRef&) { shownNumbers.push_back(n); });

    const double h = blur->frame().height();
    const auto at = [&](double x) { return QPoint(int(x), int(h / 2)); };
    const double left = Slider::kKnobRadius, right = blur->frame().width() - Slider::kKnobRadius;
    QTest::mousePress(blur, Qt::LeftButton, {}, at(left));
    for (int i = 1; i <= 50; ++i) {
        QTest::mouseMove(blur, at(left + (right - left) * (i % 25) / 25.0 + 3));
        QApplication::processEvents();
    }
    QTest::mouseRelease(blur, Qt::LeftButton, {}, at(left + (right - left) * 0.5));
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_GT(screen().renderRequests().lastRequested(), 40u) << "every move asked for a render";
    ASSERT_FALSE(shownNumbers.empty());
    EXPECT_TRUE(std::is_sorted(shownNumbers.begin(), shownNumbers.end()));
    EXPECT_EQ(std::adjacent_find(shownNumbers.begin(), shownNumbers.end()), shownNumbers.end());
    EXPECT_EQ(shownNumbers.back(), screen().renderRequests().lastRequested());
    EXPECT_TRUE(samePixels(shown(), expected()));
}

}  // namespace screen_tests

namespace screen_tests {

// The snapshot reads every slider, is stored only for modes 0 to 4, and a
// restore leaves the motion sliders alone.
TEST_F(RenderLoop, SnapshotsAreTakenStoredAndRestoredPerMode) {
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    ASSERT_TRUE(waitUntilSettled());
    o().sliderBlurAmount->setDoubleValue(33);
    o().sliderInFocusWarmth->setDoubleValue(-12);
    o().sliderMotionBlurAmount->setDoubleValue(9);
    s().motionBlurCenter = Point(0.25, 0.75);
    const engine::CoreFilterObject a = screen().createPresetObjectFromSettingWithTitle("");
    EXPECT_EQ(a.blurAmount.floatValue(), 33.0f);
    EXPECT_EQ(a.inFocusWarmth.floatValue(), -12.0f);
    EXPECT_EQ(a.motionBlurAmount.floatValue(), 9.0f);
    EXPECT_EQ(a.motionblurCenter, Point(0.25, 0.75));
    ASSERT_TRUE(a.dateString.has_value());
    EXPECT_TRUE(QRegularExpression("^[A-Z][a-z]{2}-\\d\\d-\\d{4} (0[1-9]|1[0-2]):[0-5]\\d:[1-5]?\\d (AM|PM)$")
                    .match(QString::fromStdString(*a.dateString))
                    .hasMatch())
        << *a.dateString;

    screen().updateCoreSettingObject();
    EXPECT_EQ(s().arrSavedSlidersSettingsObjects[2].blurAmount.floatValue(), 33.0f);
    // The eraser mode keeps no record of its own.
    const auto records = s().arrSavedSlidersSettingsObjects;
    s().toolType = screen::ToolTypeCustomErase;
    o().sliderBlurAmount->setDoubleValue(70);
    screen().updateCoreSettingObject();
    for (size_t mode : {1u, 2u})
        EXPECT_EQ(s().arrSavedSlidersSettingsObjects[mode].blurAmount, records[mode].blurAmount) << mode;

    s().toolType = screen::ToolTypeCircular;
    screen().updateSliderWithCurrentSavedSettingObject();
    EXPECT_EQ(o().sliderBlurAmount->doubleValue(), 33);
    EXPECT_EQ(o().txtBlurAmount->stringValue(), "33");
    o().sliderMotionBlurAmount->setDoubleValue(4);
    screen().updateSliderWithCurrentSavedSettingObject();
    EXPECT_EQ(o().sliderMotionBlurAmount->doubleValue(), 4);
}

// The bar stays hidden for a quick render, shows for one still running
// after half a second, never reaches the end while running, and is full
// and then hidden once the render has answered.
TEST_F(RenderLoop, TheProgressBarShowsOnlyForSlowRendersAndEndsFull) {
    QElapsedTimer entered;
    entered.start();
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    ASSERT_TRUE(waitUntilSettled());
    controls::AYProgressIndicator* bar = o().progressBar;
    ASSERT_NE(bar, nullptr);
    // Only a render that surely ended within the half second was quick.
    if (entered.elapsed() < 400) {
        EXPECT_TRUE(bar->isHidden()) << "a quick render shows no bar";
    }

    HeldRenders held = holdRenders();
    // 2.5 s of work for this preview: an estimate of 2 whole seconds.
    setRateForPreviewSeconds(2.5);
    // The last render's full bar has gone (a slow first render showed it).
    ASSERT_TRUE(waitFor([&] { return bar->isHidden(); }));
    QElapsedTimer asked;
    asked.start();
    screen().handleSliderBlurRegion(nullptr);
    EXPECT_DOUBLE_EQ(s().estimatedProgressCompletionTime, 2);
    // Lower bounds only: a loaded machine may show the bar late, never early.
    ASSERT_TRUE(waitFor([&] { return !bar->isHidden(); }));
    EXPECT_GE(asked.elapsed(), 500);
    ASSERT_TRUE(waitFor([&] { return bar->doubleValue() > 0.5; }));
    const double estimate = s().estimatedProgressCompletionTime;
    EXPECT_LE(bar->doubleValue(), estimate - estimate / 30 + 1e-9);
    EXPECT_TRUE(s().isRunningAlgorithm);
    held.release();
    ASSERT_TRUE(waitFor([&] { return !s().isRunningAlgorithm; }));
    EXPECT_DOUBLE_EQ(bar->doubleValue(), bar->maxValue());
    ASSERT_TRUE(waitFor([&] { return bar->isHidden(); }));
    engine::ApplicationState::shared().setPixelsProcessRate(0);
}

// The estimate in whole seconds, at least one, an export two more and at least three.
TEST(ProgressEstimate, WholeSecondsWithTheirFloors) {
    using C = screen::MainScreenViewController;
    const struct {
        double pixels;
        int64_t rate;
        bool exporting;
        double seconds;
    } cases[] = {
        {1000 * 600, 300000, false, 2}, {1000 * 600, 200000000, false, 1}, {4000 * 3000, 1000000, true, 14},
        {4000 * 3000, 12000001, true, 3}, {4000 * 3000, 6000000, true, 4},  {1000 * 600, 0, false, 0},
        {1000 * 600, -5, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(C::progressEstimate(c.pixels, c.rate, c.exporting), c.seconds)
            << c.pixels << " at " << c.rate << (c.exporting ? " exporting" : "");
}

// A request that joins a running render starts the bar again from nothing.
TEST_F(RenderLoop, ARequestJoiningARunningRenderRestartsTheBar) {
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    ASSERT_TRUE(waitUntilSettled());
    HeldRenders held = holdRenders();
    setRateForPreviewSeconds(3.5);
    screen().handleSliderBlurRegion(nullptr);
    ASSERT_TRUE(waitFor([&] { return s().progressTimeCounter > 0.3; }));
    screen().handleSliderBlurRegion(nullptr);
    EXPECT_EQ(s().progressTimeCounter, 0);
    EXPECT_EQ(o().progressBar->doubleValue(), 0);
    EXPECT_DOUBLE_EQ(s().estimatedProgressCompletionTime, 3);
    // And it goes on from there.
    ASSERT_TRUE(waitFor([&] { return s().progressTimeCounter > 0; }));
    held.release();
    ASSERT_TRUE(waitFor([&] { return !s().isRunningAlgorithm; }));
    engine::ApplicationState::shared().setPixelsProcessRate(0);
}

// The preview road's first rate is timed on the pool: the bar's start
// comes back at once and gets its estimate when the timing does.
TEST_F(RenderLoop, TheFirstRateIsTimedOffTheMainThread) {
    engine::ApplicationState& app = engine::ApplicationState::shared();
    app.setPixelsProcessRate(0);
    screen().setupAndShowProgressBarViewForCurrentImage();
    EXPECT_EQ(app.pixelsProcessRate(), 0);
    EXPECT_EQ(s().estimatedProgressCompletionTime, 0);
    ASSERT_TRUE(waitFor([&] { return app.pixelsProcessRate() > 0; }));
    EXPECT_GE(s().estimatedProgressCompletionTime, 1);
    s().isRunningAlgorithm = false;
    screen().showProgressBarCompleted();
    app.setPixelsProcessRate(0);
}

// The rate is measured on a real render, of a generated picture when the
// program has no "testImage" of its own.
TEST_F(RenderLoop, TheRateIsMeasuredEvenWithoutTheTestImage) {
    resources::setPathForResource("testImage", "png", path("missing.png"));
    const int64_t rate = screen().calculatePixelPerSecondProcessed();
    EXPECT_GT(rate, 10000);
    EXPECT_LT(rate, int64_t(1e12));
}

// Pictures of a blurred-background preview in the three shape modes.
TEST_F(EditingScreen, BlurredBackgroundPreviewScreenshots) {
    screen().updateSelectedImageToBeFilteredWithPath(testing_support::examplePhotoPath("messi5.jpg"));
    ASSERT_TRUE(waitFor([&] { return s().resizedInputImage != nullptr; }));
    for (int mode : {screen::ToolTypeCircular, screen::ToolTypeHorizontal, screen::ToolTypeVertical}) {
        screen().setupRightSettingOptionWithSelectionIndex(mode);
        o().sliderBlurAmount->setDoubleValue(40);
        screen().sliderBlurAmountValueChange(nullptr);
        QTest::qWait(150);
        ASSERT_TRUE(waitFor([&] {
            return !screen().renderRequests().isBusy() && !screen().maskRequests().isBusy() &&
                   screen().renderRequests().lastPublished() == screen().renderRequests().lastRequested();
        }));
        QTest::qWait(50);
        window->grab().toImage().save(QString::fromStdString(
            testing_support::artifactPath("render-mode-" + std::to_string(mode) + ".png")));
    }
}

}  // namespace screen_tests
