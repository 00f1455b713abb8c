// The top/bottom blend: the band on the tool host driven by real mouse
// events, the mask drawn from it, the panel's sliders and resets, and the
// pictures the panel makes for the screen's blend render.

#include "tests/tools/ToolFixture.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "controls/ControlClasses.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Cursor.h"
#include "resources/ui/ToolPanels.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"
#include "tools/FocusMasks.h"
#include "tools/ToolClasses.h"
#include "tools/TopBottomBlendView.h"

using namespace platform;
using namespace tools;
using engine::BlendObject;
using testing_support::pixelAt;
using testing_support::Rgba;
using tools_tests::ToolHost;

namespace {

// One third of the 400 × 300 host high, 10 points past both sides.
const Rect kBand(-10, 100, 420, 100);

class BlendBand : public ToolHost {
protected:
    void makeBand(const Rect& band = kBand) {
        host->clear();
        delegate.clear();
        host->drawBlendRect(band, 9);
        ASSERT_NE(blend(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return delegate.count("blend") >= 1; }));  // the new band's own report
        delegate.clear();
    }
    BlendRectView* blend() const { return host->blendRectvw(); }
    Rect band() const { return blend()->outerRectFrame(); }
    // A bar's centre, away from the canvas's side edges.
    Point barCentre(int tag) const { return Point(200, blend()->viewWithTag(tag)->frame().midY()); }
};

}  // namespace

TEST_F(BlendBand, ANewBandLaysItsBarsOnItsEdgesAndReportsOnceAfterThem) {
    delegate.clear();
    const qint64 made = delegate.now();
    host->drawBlendRect(kBand, 9);
    ASSERT_NE(blend(), nullptr);
    EXPECT_EQ(host->currentState(), 9);
    EXPECT_EQ(host->rectangle(), kBand);
    EXPECT_EQ(blend()->frame(), Rect(0, 0, kW, kH));
    EXPECT_EQ(blend()->countainerFrame(), host->frame());
    EXPECT_EQ(band(), kBand);
    ASSERT_EQ(blend()->handles().size(), 3u);
    struct Bar {
        int tag;
        Rect frame;
        ui::Cursor::Shape cursor;
    };
    const Bar bars[] = {{1000, {-10, 100, 420, 3}, ui::Cursor::Shape::ResizeUpDown},
                        {1001, {-10, 200, 420, 3}, ui::Cursor::Shape::ResizeUpDown},
                        {1004, {-10, 150, 420, 3}, ui::Cursor::Shape::Arrow}};
    for (size_t i = 0; i < 3; ++i) {
        auto* bar = dynamic_cast<LineButton*>(blend()->handles()[i]);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->tag(), bars[i].tag);
        EXPECT_EQ(bar->frame(), bars[i].frame) << bars[i].tag;
        EXPECT_EQ(bar->cursorType().shape(), bars[i].cursor) << bars[i].tag;
    }
    EXPECT_EQ(delegate.count("blend"), 0);
    ASSERT_TRUE(waitUntil([&] { return delegate.count("blend") == 1; }));
    EXPECT_GE(delegate.at["blend"][0] - made, 50);
    spin(150);
    EXPECT_EQ(delegate.count("blend"), 1);

    // A second call changes the state and the stored rect, not the band.
    BlendRectView* first = blend();
    host->setCurrentState(14);
    host->drawBlendRect(Rect(0, 10, 400, 50), 9);
    EXPECT_EQ(blend(), first);
    EXPECT_EQ(band(), kBand);
    EXPECT_EQ(host->currentState(), 9);
    EXPECT_EQ(host->rectangle(), Rect(0, 10, 400, 50));
    EXPECT_EQ(host->geometrySnapshot().blendOuter, kBand);
    spin(100);
    EXPECT_EQ(delegate.count("blend"), 1);

    // Unusable geometry puts up nothing.
    host->clear();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Rect& r : {Rect(0, 0, 0, 10), Rect(0, 0, 10, -5), Rect(nan, 0, 10, 10)}) {
        host->drawBlendRect(r, 9);
        EXPECT_EQ(blend(), nullptr);
        EXPECT_EQ(host->currentState(), 14);
    }
}

TEST_F(BlendBand, ClearTakesTheBandAwayAndItsMaskWithIt) {
    makeBand();
    QPointer<BlendRectView> old = blend();
    host->clear();
    EXPECT_EQ(blend(), nullptr);
    EXPECT_EQ(host->currentState(), 14);
    EXPECT_EQ(host->geometrySnapshot().blendOuter, RectZero);
    EXPECT_EQ(host->maskImageWithBlendRect(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return old.isNull(); }));
    // With the band gone, a press reaches the host itself.
    press({200, 150});
    release({200, 150});
    EXPECT_EQ(delegate.count("began"), 1);
    EXPECT_EQ(delegate.count("blend"), 0);
}

TEST_F(BlendBand, EdgeBarsNarrowOrWidenAboutTheCentreAndTheMiddleBarOnlyReports) {
    struct Case {
        int tag;
        double by;  // pointer movement, up positive
        Rect after;
    };
    const Case cases[] = {
        {1000, 10, {-10, 110, 420, 80}},  {1001, -10, {-10, 110, 420, 80}}, {1000, -10, {-10, 90, 420, 120}},
        {1001, 10, {-10, 90, 420, 120}},  {1004, 30, kBand},                {1004, -30, kBand},
    };
    for (const Case& c : cases) {
        makeBand();
        const Point from = barCentre(c.tag), to(from.x, from.y + c.by);
        press(from);
        moveTo(to);
        EXPECT_EQ(band(), c.after) << c.tag << " " << c.by;
        EXPECT_EQ(delegate.count("blend"), 0) << "nothing is reported during a drag";
        release(to);
        EXPECT_EQ(band(), c.after) << c.tag << " " << c.by;
        EXPECT_EQ(delegate.count("blend"), 1) << c.tag;
    }
}

// The band narrows no lower than its three bars need to lie apart.
TEST_F(BlendBand, NarrowingStopsAtTheHeightItsThreeBarsNeedToLieApart) {
    makeBand();
    const Point from = barCentre(1000);
    press(from);
    // A first step; from here on every step is measured from the last point taken.
    double y = std::round(from.y) + 10;
    moveTo({200, y});
    const Rect first = band();
    ASSERT_LT(first.height(), 100);
    EXPECT_EQ(first.midY(), kBand.midY()) << "both edges move alike";
    y += (first.height() - 10) / 2;
    moveTo({200, y});  // ten points left
    EXPECT_EQ(band(), Rect(-10, 145, 420, 10));
    moveTo({200, y + 1});  // would leave 8, under the three bars' 9: refused
    EXPECT_EQ(band(), Rect(-10, 145, 420, 10));
    moveTo({200, y + 5});  // 0: refused
    EXPECT_EQ(band(), Rect(-10, 145, 420, 10));
    moveTo({200, y - 1});  // back by one from the last step taken
    EXPECT_EQ(band(), Rect(-10, 144, 420, 12));
    release({200, y - 1});
    EXPECT_EQ(delegate.count("blend"), 1);
}

// Widening stops while both bars are still on the 300-point canvas, so the
// band can always be taken again: narrowed by either bar, moved by its body.
TEST_F(BlendBand, WideningKeepsBothBarsOnTheCanvasSoTheBandNeverGetsStuck) {
    makeBand();
    press({200, 202});  // on the top bar
    moveTo({200, 242});  // top 240, bottom 60
    EXPECT_EQ(band(), Rect(-10, 60, 420, 180));
    moveTo({200, 300});  // top 298: its bar would leave the canvas, refused
    EXPECT_EQ(band(), Rect(-10, 60, 420, 180));
    moveTo({200, 299});  // 57 from the last taken: top 297, its bar up to 300
    EXPECT_EQ(band(), Rect(-10, 3, 420, 294));
    moveTo({200, 400});  // far past the canvas: refused
    EXPECT_EQ(band(), Rect(-10, 3, 420, 294));
    release({200, 400});

    // Both edges are still reachable: the bottom bar narrows, the body moves.
    spin(QApplication::doubleClickInterval() + 50);
    drag({200, 5}, {200, 25});
    EXPECT_EQ(band(), Rect(-10, 23, 420, 254));
    spin(QApplication::doubleClickInterval() + 50);
    drag({200, 150}, {200, 170});
    EXPECT_EQ(band(), Rect(-10, 43, 420, 254));
    EXPECT_EQ(delegate.count("blend"), 3);

    // From the bottom bar alike: the bottom edge stays at 0 or above.
    makeBand(Rect(-10, 30, 420, 100));
    press({200, 32});
    moveTo({200, 1});  // bottom -1: refused
    EXPECT_EQ(band(), Rect(-10, 30, 420, 100));
    moveTo({200, 2});
    EXPECT_EQ(band(), Rect(-10, 0, 420, 160));
    release({200, 2});
}

TEST_F(BlendBand, TheBodyMovesUpAndDownInsideTheCanvasButNeverSidewaysWhenWider) {
    makeBand();
    press({200, 50});  // below the band: the whole view takes body drags
    moveTo({200, 140});
    EXPECT_EQ(band(), Rect(-10, 190, 420, 100));
    moveTo({200, 150});  // top would reach 300: refused
    EXPECT_EQ(band(), Rect(-10, 190, 420, 100));
    moveTo({200, 149});  // 9 from the last taken: top 299
    EXPECT_EQ(band(), Rect(-10, 199, 420, 100));
    moveTo({320, 149});  // sideways: a band wider than the canvas stays
    EXPECT_EQ(band(), Rect(-10, 199, 420, 100));
    EXPECT_EQ(delegate.count("blend"), 0);
    release({320, 149});
    EXPECT_EQ(delegate.count("blend"), 1);

    makeBand(Rect(-10, 20, 420, 100));
    press({200, 150});
    moveTo({200, 130});  // bottom would reach 0: refused
    EXPECT_EQ(band(), Rect(-10, 20, 420, 100));
    moveTo({200, 131});
    EXPECT_EQ(band(), Rect(-10, 1, 420, 100));
    release({200, 131});

    // A band narrower than the canvas goes sideways while it stays inside it.
    makeBand(Rect(50, 100, 200, 100));
    press({100, 250});
    moveTo({200, 250});
    EXPECT_EQ(band(), Rect(150, 100, 200, 100));
    moveTo({250, 250});  // right edge would reach 400: refused
    EXPECT_EQ(band(), Rect(150, 100, 200, 100));
    moveTo({120, 260});  // up and sideways in one step, both measured from the last point taken
    EXPECT_EQ(band(), Rect(70, 110, 200, 100));
    release({120, 260});
    EXPECT_EQ(delegate.count("blend"), 1);
}

TEST_F(BlendBand, TheBandShowsTheOpenHandAndItsEdgeBarsTheResizeCursor) {
    makeBand();
    QWindow* handle = window.windowHandle();
    QTest::mouseMove(handle, at({200, 60}));
    QApplication::processEvents();
    EXPECT_EQ(blend()->cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseMove(handle, at(barCentre(1001)));
    QApplication::processEvents();
    EXPECT_EQ(blend()->viewWithTag(1001)->cursor().shape(), Qt::SizeVerCursor);
}

// The mask the blend render takes: black below the band, a ramp over its
// lower two thirds, white above; read on whole bitmap rows, row 0 the top.
TEST_F(BlendBand, TheMaskFollowsTheBandOnTheCanvas) {
    makeBand(Rect(-10, 100, 420, 120));  // ramp over y 100..180
    auto rowLevel = [](const Image& img, double y) {  // a row's one grey level (y up, at its centre)
        const int row = img.pixelsHigh() - 1 - int(std::floor(y));
        const Rgba first = pixelAt(img, 0, row);
        for (int x = 1; x < img.pixelsWide(); ++x) EXPECT_EQ(pixelAt(img, x, row), first) << "row at y " << y;
        EXPECT_EQ(first.a, 255);
        return first.r;
    };
    ImageRef mask = host->maskImageWithBlendRect();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->size(), Size(kW, kH));
    EXPECT_EQ(rowLevel(*mask, 10), 0);
    EXPECT_EQ(rowLevel(*mask, 99), 0);
    EXPECT_NEAR(rowLevel(*mask, 140), 128, 3);
    EXPECT_NEAR(rowLevel(*mask, 170), 255 * 70.5 / 80, 3);
    EXPECT_EQ(rowLevel(*mask, 181), 255);
    EXPECT_EQ(rowLevel(*mask, 299), 255);

    // Moved up 50 by its body, the ramp runs over 150..230.
    press({200, 50});
    moveTo({200, 100});
    release({200, 100});
    mask = host->maskImageWithBlendRect();
    ASSERT_TRUE(mask);
    EXPECT_EQ(rowLevel(*mask, 140), 0);
    EXPECT_NEAR(rowLevel(*mask, 190), 128, 3);
    EXPECT_EQ(rowLevel(*mask, 231), 255);

    // Outside the blend state there is no mask, band or not.
    host->setCurrentState(3);
    EXPECT_EQ(host->maskImageWithBlendRect(), nullptr);
}

// ---- The panel

namespace {

struct RecordingBlendDelegate : topBottomBlendDelegate {
    std::vector<std::optional<BlendObject>> got;
    void blendSettingChanged(const std::optional<BlendObject>& settings) override { got.push_back(settings); }
};

// Owns the screen's side of the interface file: the panel as its top-level object.
struct ScreenStandIn : ui::Object {
    ui::View* panel = nullptr;
    void setOutlet(std::string_view name, ui::Object* value) override {
        if (name == "vwTopBottomBlend") panel = dynamic_cast<ui::View*>(value);
    }
};

class BlendPanel : public ::testing::Test {
protected:
    void SetUp() override {
        controls::registerControlClasses();
        registerToolClasses();
        resources::interface::Builder builder(&screen);
        resources::interface::buildBlendPanel(builder);
        objects = builder.take();
        panel = dynamic_cast<TopBottomBlendView*>(screen.panel);
        ASSERT_NE(panel, nullptr);
        panel->setDelegate(&delegate);
        // The window takes the panel over.
        for (auto& object : objects)
            if (object.get() == panel) (void)object.release();
        window.contentView()->addSubview(panel);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void click(ui::View* view, QPoint local) {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, view->mapTo(&window, local));
    }
    // A click at a fraction of a slider's width.
    void clickSlider(int index, double fraction) {
        ui::Slider* s = panel->slider(index);
        click(s, QPoint(std::clamp(int(s->width() * fraction), 1, s->width() - 2), s->height() / 2));
    }
    ui::Button* resetButton(const char* action) {
        for (ui::View* v : panel->subviews())
            if (auto* b = dynamic_cast<ui::Button*>(v); b && b->action() == action) return b;
        return nullptr;
    }

    ScreenStandIn screen;
    ui::TopLevelObjects objects;
    TopBottomBlendView* panel = nullptr;
    RecordingBlendDelegate delegate;
    ui::Window window{Rect(100, 100, resources::interface::kPanelWidth, 340), ui::BorderlessWindowMask};
};

}  // namespace

TEST_F(BlendPanel, EveryRowIsConnectedAndStartsAtZero) {
    for (int i = 0; i < TopBottomBlendView::kSettingCount; ++i) {
        ui::Slider* s = panel->slider(i);
        ASSERT_NE(s, nullptr) << TopBottomBlendView::kSliderOutlets[size_t(i)];
        ASSERT_NE(panel->field(i), nullptr) << TopBottomBlendView::kFieldOutlets[size_t(i)];
        EXPECT_EQ(s->minValue(), -100);
        EXPECT_EQ(s->maxValue(), 100);
        EXPECT_EQ(s->doubleValue(), 0);
        EXPECT_EQ(s->target(), panel);
        EXPECT_EQ(s->action(), "handleSliderSettongRegion:");
        EXPECT_FALSE(panel->field(i)->isEditable());
    }
    ASSERT_NE(resetButton("btnResetTopTapped:"), nullptr);
    ASSERT_NE(resetButton("btnResetBottomTapped:"), nullptr);
    EXPECT_EQ(resetButton("btnResetTopTapped:")->target(), panel);
    EXPECT_FALSE(panel->tryToPerform("btnResetSliderSettingsTapped:", nullptr));
}

TEST_F(BlendPanel, SliderMovesReachTheDelegateAsTheWholeRecord) {
    clickSlider(1, 1.0);  // top contrast, right end
    ASSERT_EQ(delegate.got.size(), 1u);
    ASSERT_TRUE(delegate.got[0]);
    const double contrast = panel->slider(1)->doubleValue();
    EXPECT_GT(contrast, 80);
    BlendObject expected;
    expected.topContrastAmount = float(contrast);
    EXPECT_EQ(*delegate.got[0], expected);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", contrast);
    EXPECT_EQ(panel->field(1)->stringValue(), text);
    EXPECT_EQ(panel->field(0)->stringValue(), "0");

    clickSlider(7, 0.0);  // bottom warmth, left end
    ASSERT_EQ(delegate.got.size(), 2u);
    ASSERT_TRUE(delegate.got[1]);
    expected.bottomWarmthAmount = float(panel->slider(7)->doubleValue());
    EXPECT_LT(expected.bottomWarmthAmount, -80);
    EXPECT_EQ(*delegate.got[1], expected);
    EXPECT_EQ(panel->createBlendObjectFromSetting(), expected);
}

TEST_F(BlendPanel, AResetSendsNoRecordAndZeroesOnlyItsPart) {
    for (int i = 0; i < TopBottomBlendView::kSettingCount; ++i) panel->slider(i)->setDoubleValue(40 + i);
    panel->setAllTextsForSliders();
    EXPECT_EQ(panel->field(5)->stringValue(), "45");

    ui::Button* top = resetButton("btnResetTopTapped:");
    click(top, top->rect().center());
    ASSERT_EQ(delegate.got.size(), 1u);
    EXPECT_FALSE(delegate.got[0]) << "nullopt, not a record of zeros";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(panel->slider(i)->doubleValue(), 0) << i;
        EXPECT_EQ(panel->field(i)->stringValue(), "0") << i;
    }
    for (int i = 4; i < 8; ++i) EXPECT_EQ(panel->slider(i)->doubleValue(), 40 + i) << i;

    ui::Button* bottom = resetButton("btnResetBottomTapped:");
    click(bottom, bottom->rect().center());
    ASSERT_EQ(delegate.got.size(), 2u);
    EXPECT_FALSE(delegate.got[1]);
    EXPECT_EQ(panel->createBlendObjectFromSetting(), BlendObject());
    for (int i = 4; i < 8; ++i) EXPECT_EQ(panel->field(i)->stringValue(), "0") << i;
}

TEST(BlendPanelAlone, WithoutControlsOrDelegateNothingBreaks) {
    TopBottomBlendView panel;
    EXPECT_TRUE(panel.tryToPerform("handleSliderSettongRegion:", nullptr));
    EXPECT_TRUE(panel.tryToPerform("btnResetTopTapped:", nullptr));
    EXPECT_TRUE(panel.tryToPerform("btnResetBottomTapped:", nullptr));
    EXPECT_EQ(panel.createBlendObjectFromSetting(), BlendObject());
    EXPECT_EQ(panel.slider(-1), nullptr);
    EXPECT_EQ(panel.field(8), nullptr);
    panel.setOutlet("sliderTopExposure", nullptr);
    panel.setOutlet("sliderTopWarmth", &panel);  // not a slider
    EXPECT_EQ(panel.slider(3), nullptr);
}

// ---- The pictures

namespace {

ImageRef solid(Size size, const Color& c) { return Image::make(size, c); }

// White over the upper half (y up), black below.
ImageRef topWhiteMask(Size size) {
    return Image::makeByDrawing(size, [&](GraphicsContext& ctx) {
        ctx.setFillColor(Color::black());
        ctx.fillRect(Rect(0, 0, size.width, size.height / 2));
        ctx.setFillColor(Color::white());
        ctx.fillRect(Rect(0, size.height / 2, size.width, size.height / 2));
    });
}

// A smooth picture: red across, blue up, some green.
ImageRef gradientPicture(int w, int h) {
    QImage q(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            q.setPixelColor(x, y, QColor(40 + 160 * x / w, 110, 40 + 160 * y / h));
    return Image::fromQImage(q);
}

BlendObject topAndBottom(float top, float bottom, float BlendObject::*topField, float BlendObject::*bottomField) {
    BlendObject s;
    s.*topField = top;
    s.*bottomField = bottom;
    return s;
}

double luma(const Rgba& p) { return 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b; }

double sRgbToLinear(double e) { return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4); }
double linearToSrgb(double l) { return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055; }

int maxDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                              std::abs(p.blue() - q.blue())});
        }
    return worst;
}

}  // namespace

TEST(BlendPictures, UntouchedSettingsGiveThePictureItself) {
    const ImageRef picture = gradientPicture(30, 20);
    const ImageRef mask = topWhiteMask(Size(30, 20));
    EXPECT_EQ(TopBottomBlendView::renderBlend(picture, mask, BlendObject()), picture);
    EXPECT_EQ(TopBottomBlendView::applyFilterOnTopimage(picture, BlendObject()), picture);
    EXPECT_EQ(TopBottomBlendView::applyFilterOnBottomimage(picture, BlendObject()), picture);
    BlendObject onlyBottom;
    onlyBottom.bottomVibranceAmount = 30;
    EXPECT_EQ(TopBottomBlendView::applyFilterOnTopimage(picture, onlyBottom), picture);
    EXPECT_NE(TopBottomBlendView::applyFilterOnBottomimage(picture, onlyBottom), picture);
    // Values that are not numbers count as 0.
    BlendObject nans;
    nans.topExposureAmount = nans.bottomWarmthAmount = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(TopBottomBlendView::renderBlend(picture, mask, nans), picture);
}

TEST(BlendPictures, MissingPiecesGiveThePictureUnblendedOrNone) {
    const ImageRef picture = gradientPicture(30, 20), empty = std::make_shared<Image>();
    BlendObject s;
    s.topExposureAmount = 100;
    s.bottomExposureAmount = -100;
    EXPECT_EQ(TopBottomBlendView::renderBlend(picture, nullptr, s), picture);
    EXPECT_EQ(TopBottomBlendView::renderBlend(picture, empty, s), picture);
    EXPECT_EQ(TopBottomBlendView::renderBlend(nullptr, topWhiteMask(Size(30, 20)), s), nullptr);
    EXPECT_EQ(TopBottomBlendView::renderBlend(empty, topWhiteMask(Size(30, 20)), s), empty);
    EXPECT_EQ(TopBottomBlendView::applyFilterOnTopimage(nullptr, s), nullptr);
    EXPECT_EQ(TopBottomBlendView::applyFilterOnTopimage(empty, s), nullptr);
}

// The top part shows where the mask is white, the bottom part where it is
// black, and between them where it is grey; a mask of another size is
// stretched over the picture.
TEST(BlendPictures, TopExposureUpAndBottomDownSplitAGreyPictureAlongTheMask) {
    const Size size(60, 40);
    const ImageRef grey = solid(size, Color::gray(0.5));
    const ImageRef mask = Image::makeByDrawing(Size(15, 12), [](GraphicsContext& ctx) {
        ctx.setFillColor(Color::black());
        ctx.fillRect(Rect(0, 0, 15, 4));
        ctx.setFillColor(Color::gray(0.5));
        ctx.fillRect(Rect(0, 4, 15, 4));
        ctx.setFillColor(Color::white());
        ctx.fillRect(Rect(0, 8, 15, 4));
    });
    BlendObject s;
    s.topExposureAmount = 100;
    s.bottomExposureAmount = -100;
    const ImageRef out = TopBottomBlendView::renderBlend(grey, mask, s);
    ASSERT_TRUE(out);
    ASSERT_NE(out, grey);
    EXPECT_EQ(out->size(), size);
    EXPECT_EQ(mask->size(), Size(15, 12)) << "the caller's mask keeps its size";
    const int input = pixelAt(*grey, 0, 0).r;
    const int top = pixelAt(*out, 30, 3).r, middle = pixelAt(*out, 30, 20).r, bottom = pixelAt(*out, 30, 36).r;
    // ±100 is two stops either way, in linear light.
    const double lin = sRgbToLinear(input / 255.0);
    EXPECT_NEAR(top, 255 * linearToSrgb(std::min(1.0, lin * 4)), 3);
    EXPECT_NEAR(bottom, 255 * linearToSrgb(lin / 4), 3);
    EXPECT_GT(top, input + 40);
    EXPECT_LT(bottom, input - 40);
    EXPECT_GT(middle, bottom + 10);
    EXPECT_LT(middle, top - 10);
    for (int x : {0, 59}) {
        EXPECT_EQ(pixelAt(*out, x, 3).r, top);
        EXPECT_EQ(pixelAt(*out, x, 36).r, bottom);
    }
}

// Each slider moves its measure up at +100 and down at −100, in either part.
TEST(BlendPictures, EachSettingActsInItsDirectionInEitherPart) {
    struct Case {
        const char* name;
        float BlendObject::*top;
        float BlendObject::*bottom;
        Color colour;
        double (*measure)(const Rgba&);
    };
    const Case cases[] = {
        {"exposure", &BlendObject::topExposureAmount, &BlendObject::bottomExposureAmount, Color::gray(0.4),
         [](const Rgba& p) { return luma(p); }},
        // Contrast about mid-grey: a light grey gets lighter.
        {"contrast", &BlendObject::topContrastAmount, &BlendObject::bottomContrastAmount, Color::gray(0.75),
         [](const Rgba& p) { return luma(p); }},
        {"vibrance", &BlendObject::topVibranceAmount, &BlendObject::bottomVibranceAmount, Color(0.55, 0.45, 0.4),
         [](const Rgba& p) { return double(std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b})); }},
        {"warmth", &BlendObject::topWarmthAmount, &BlendObject::bottomWarmthAmount, Color::gray(0.5),
         [](const Rgba& p) { return double(p.r - p.b); }},
    };
    for (const Case& c : cases) {
        const ImageRef picture = solid(Size(8, 8), c.colour);
        const double before = c.measure(pixelAt(*picture, 4, 4));
        for (float v : {100.0f, -100.0f}) {
            const ImageRef top = TopBottomBlendView::applyFilterOnTopimage(picture, topAndBottom(v, 0, c.top, c.bottom));
            const ImageRef bottom =
                TopBottomBlendView::applyFilterOnBottomimage(picture, topAndBottom(0, v, c.top, c.bottom));
            ASSERT_TRUE(top && bottom) << c.name;
            for (const ImageRef& part : {top, bottom}) {
                EXPECT_EQ(part->size(), picture->size());
                const double after = c.measure(pixelAt(*part, 4, 4));
                if (v > 0)
                    EXPECT_GT(after, before + 5) << c.name << " " << v;
                else
                    EXPECT_LT(after, before - 5) << c.name << " " << v;
            }
            EXPECT_EQ(pixelAt(*top, 4, 4), pixelAt(*bottom, 4, 4)) << c.name << ": both parts map alike";
        }
    }
}

// The export renders at full size what the preview shows at its own size.
TEST(BlendPictures, PreviewAndFullSizeAgreeAfterDownscaling) {
    const ImageRef full = gradientPicture(240, 160);
    const ImageRef preview = Image::fromQImage(full->bitmap().scaled(120, 80, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    ToolGeometry g;
    g.size = Size(120, 80);
    g.currentState = 9;
    g.blendOuter = Rect(-10, 25, 140, 30);
    const ImageRef mask = FocusMasks::maskImageWithBlendRect(g);
    ASSERT_TRUE(mask);
    BlendObject s;
    s.topExposureAmount = 60;
    s.topContrastAmount = 40;
    s.topVibranceAmount = -50;
    s.topWarmthAmount = 70;
    s.bottomExposureAmount = -40;
    s.bottomContrastAmount = -30;
    s.bottomVibranceAmount = 80;
    s.bottomWarmthAmount = -60;
    const ImageRef small = TopBottomBlendView::renderBlend(preview, mask, s);
    const ImageRef large = TopBottomBlendView::renderBlend(full, mask, s);
    ASSERT_TRUE(small && large);
    ASSERT_NE(small, preview);
    EXPECT_EQ(large->size(), Size(240, 160));
    EXPECT_EQ(large->pixelsWide(), 240);
    const QImage down = large->bitmap().scaled(120, 80, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LE(maxDifference(down, small->bitmap()), 6);
    EXPECT_GT(maxDifference(small->bitmap(), preview->bitmap()), 20) << "the settings did act";
}

TEST(BlendPictures, RendersOnSeveralThreadsAtOnceAgree) {
    const ImageRef picture = gradientPicture(64, 48);
    const ImageRef mask = topWhiteMask(Size(32, 24));
    BlendObject s;
    s.topWarmthAmount = 50;
    s.bottomContrastAmount = 70;
    s.bottomExposureAmount = -30;
    const ImageRef reference = TopBottomBlendView::renderBlend(picture, mask, s);
    ASSERT_TRUE(reference);
    std::vector<ImageRef> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = TopBottomBlendView::renderBlend(picture, mask, s); });
    for (std::thread& t : threads) t.join();
    for (const ImageRef& r : results) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->bitmap(), reference->bitmap());
    }
}

namespace {

// Each slider reaches its own field of the record, and only that one.
struct SliderRow {
    const char* name;
    int index;
    float BlendObject::*field;
};
using testing_support::PrintTo;

const SliderRow kSliderRows[] = {
    {"TopExposure", 0, &BlendObject::topExposureAmount},
    {"TopContrast", 1, &BlendObject::topContrastAmount},
    {"TopVibrance", 2, &BlendObject::topVibranceAmount},
    {"TopWarmth", 3, &BlendObject::topWarmthAmount},
    {"BottomExposure", 4, &BlendObject::bottomExposureAmount},
    {"BottomContrast", 5, &BlendObject::bottomContrastAmount},
    {"BottomVibrance", 6, &BlendObject::bottomVibranceAmount},
    {"BottomWarmth", 7, &BlendObject::bottomWarmthAmount},
};

class BlendPanelRow : public BlendPanel, public ::testing::WithParamInterface<SliderRow> {};

}  // namespace

TEST_P(BlendPanelRow, TheSliderMovesItsOwnFieldOfTheRecordAndShowsItsValue) {
    const SliderRow& row = GetParam();
    clickSlider(row.index, 0.9);
    ASSERT_EQ(delegate.got.size(), 1u);
    ASSERT_TRUE(delegate.got[0]);
    const float value = panel->slider(row.index)->floatValue();
    ASSERT_GT(value, 50);
    BlendObject expected;
    expected.*row.field = value;
    EXPECT_EQ(*delegate.got[0], expected);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", double(value));
    EXPECT_EQ(panel->field(row.index)->stringValue(), text);
    for (int i = 0; i < TopBottomBlendView::kSettingCount; ++i) {
        if (i == row.index) continue;
        EXPECT_EQ(panel->field(i)->stringValue(), "0") << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BlendPanelRow, ::testing::ValuesIn(kSliderRows),
                         [](const auto& info) { return std::string(info.param.name); });
