// Seeded sequences of user actions on the real screen, on photos of real
// sizes, each ending in one of the five ways out. The rule held: when the
// way out asks nothing, nothing would be lost. The oracle reads files: what
// a save writes now (saved for real, read back) against the last file the
// sequence wrote, read back from disk, or against what a fresh open of the
// same photo writes in that mode. A share of the sequences has actions that
// change nothing put in at random places; each must leave the question and
// the picture a save would write as they were. Each drawn sequence also has
// a run of single changes, each standing alone against the file saved just
// before it. A failure prints its seed and its actions (EDIT_SEQUENCES_SEED=N
// runs it alone); a failing seed becomes a fixed row.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/ColorWell.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/SharingServicePicker.h"
#include "screen/ShellNotifications.h"
#include "tests/screen/Endings.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PoolBlocker.h"
#include "tools/BlendRectView.h"
#include "tools/CropRectView.h"
#include "tools/ImageWatermarkView.h"
#include "tools/LineRectView.h"
#include "tools/OvelView.h"
#include "tools/PointButton.h"
#include "tools/TextWatermarkView.h"
#include "tools/TopBottomBlendView.h"
#include "tools/TouchDrawView.h"

namespace screen_tests::sequences {
namespace {

using namespace platform;
using namespace platform::ui;

constexpr int kShards = 40;

enum class Kind {
    // No edit: what they do to a photo as laid is laid again.
    Menu,        // a mode row of the menu, clicked
    Tool,        // a tool of the top bar (0 crop, 1 rotate, 2 shape, 3 text, 4 blend)
    Resize,      // the window to a size (0 the first, 1 full screen, 2 smaller)
    ResetAll,    // "Reset all"
    Reset,       // the mode's own Reset
    GroupReset,  // a slider group's reset (0 masking, 1 background, 2 motion, 3 in focus)
    Share,       // the share menu shown and closed
    Tips,        // the mode's tips shown and closed
    // Edits.
    Slider,         // one of the fourteen sliders moved (b: fraction; flag: one unit from where it is)
    Typed,          // a value typed into a slider's field (flag: left waiting)
    Stroke,         // a ring painted on the canvas
    EraseMode,      // Custom's paint or erase chosen (a: 1 erase)
    ZoomCentre,     // the zoom blur's centre placed by hand
    AutoFocus,      // Auto Focus pressed (flag: held on the pool)
    AutoFocusReset, // Auto Focus's reset
    Body,           // the oval's, band's, crop frame's or blend band's body dragged (a: direction)
    Handle,         // one of their handles dragged (a: which, b: how far; flag: one point)
    CropField,      // a crop field typed (a: x y w h) or its stepper (flag)
    CropRatio,      // a ratio picked
    CropOrientation,// portrait (a 1) or landscape
    CropApply,      // the crop frame applied
    Turn,           // a quarter turn or a flip
    FineAngle,      // the fine angle (flag: one degree from where it is)
    Text,           // a text typed (flag: applied)
    TextStyle,      // a text restyled (a: font size colour align angle opacity drag delete)
    Overlay,        // the overlay (a: design size alpha angle tint place)
    BlendSlider,    // a blend slider
    // What the state is compared with.
    Save,
    OpenOther,  // another photo dropped (a: 2 the same photo); the question answered by b
};

const char* kKindNames[] = {"menu",       "tool",         "resize",    "reset-all",   "reset",      "group-reset",
                            "share",      "tips",         "slider",    "typed",       "stroke",     "erase-mode",
                            "zoom-centre", "auto-focus",  "af-reset",  "body",        "handle",     "crop-field",
                            "crop-ratio", "crop-orient",  "crop-apply", "turn",       "fine-angle", "text",
                            "text-style", "overlay",      "blend-slider", "save",     "open-other"};

struct Action {
    Kind kind;
    int a = 0;     // which
    double b = 0;  // how much
    bool flag = false;
    bool noOp = false;  // put in to change nothing
    bool byOne = false; // a typed value one unit from the slider's
    bool probe = false; // one change standing alone against the file before it
    int32_t mode = -1;  // the mode it was done in, for the trace
    std::string describe() const {
        std::ostringstream out;
        out << (noOp ? "noop:" : "") << (probe ? "probe:" : "") << kKindNames[int(kind)] << "(" << a << ", " << b << (flag ? ", *" : "")
            << (byOne ? ", by one" : "") << ")@" << mode;
        return out.str();
    }
    bool isEdit() const { return kind >= Kind::Slider && kind <= Kind::BlendSlider; }
};

// The fourteen sliders that change the picture, with their fields.
struct SliderRow {
    Slider* screen::MainScreenOutlets::*slider;
    TextField* screen::MainScreenOutlets::*field;
};
using O = screen::MainScreenOutlets;
const SliderRow kSliders[] = {
    {&O::sliderBlurAmount, &O::txtBlurAmount},
    {&O::sliderEdgeBlurAmount, &O::txtEdgeBlurAmount},
    {&O::sliderVignette, &O::txtVignette},
    {&O::sliderContrast, &O::txtContrast},
    {&O::sliderHighlights, &O::txtHighlights},
    {&O::sliderSaturation, &O::txtSaturation},
    {&O::sliderWarmth, &O::txtWarmth},
    {&O::sliderMotionBlurAmount, &O::txtMotionBlurAmount},
    {&O::sliderMotionRadialTwist, &O::txtMotionRadialTwist},
    {&O::sliderInFocusBrightness, &O::txtInFocusBrightness},
    {&O::sliderInFocusSharpness, &O::txtInFocusSharpness},
    {&O::sliderInFocusClarity, &O::txtInFocusClarity},
    {&O::sliderInFocusVividness, &O::txtInFocusVividness},
    {&O::sliderInFocusWarmth, &O::txtInFocusWarmth},
};
constexpr int kSliderCount = int(std::size(kSliders));

bool isPanel(int32_t mode) {
    return mode == screen::ToolTypeCrop || mode == screen::ToolTypeRotate || mode == screen::ToolTypeTextEditor;
}
int32_t modeOf(int32_t toolType) { return toolType == screen::ToolTypeCustomErase ? screen::ToolTypeCustom : toolType; }
// Modes that keep their edits when left, so that going back shows them.
bool keepsEdits(int32_t mode) { return (mode >= 0 && mode < 5) || mode == screen::ToolTypeBlend; }

class EditSequences : public endings::WithEndings, public ::testing::WithParamInterface<int> {
protected:
    static constexpr int kSequencesPerShard = 3;
    static constexpr int kDoubleClick = 80;  // ms
    // Two files are one picture when at most this share of their pixels
    // are further apart than the level. A resize and back writes the same
    // pixels; a point's move of a wide, soft oval moves a thirtieth of them
    // by a level or two, so any level counts.
    static constexpr int kLevel = 0;
    static constexpr double kShare = 0.005;

    void TearDown() override {
        pool_.reset();
        WithEndings::TearDown();
    }

    static Size fullScreen() {
        const QRect r = QGuiApplication::primaryScreen()->availableGeometry();
        return Size(r.width(), r.height());
    }
    Size sizeOf(int which) const {
        if (which == 1) return fullScreen();
        if (which == 2) return Size(1060, 640);
        return startSize_;
    }

    // A fresh screen and window at the size, the photo open in them.
    void freshScreen(int shard, bool fresh = true) {
        pool_.reset();
        if (fresh) {
            EditingScreen::TearDown();
            EditingScreen::SetUp();
        }
        screen().setOutputOpener([](const std::string&) {});
        QApplication::setDoubleClickInterval(kDoubleClick);
        if (photo_.empty()) {
            // Odd shards a panorama; a third of them full screen.
            const bool panorama = shard % 4 == 3;
            photo_ = path(panorama ? "panorama.png" : "photo.png");
            const QImage picture =
                panorama ? testing_support::texturedImage(4000, 500) : testing_support::texturedImage(2400, 1600);
            ASSERT_TRUE(picture.save(QString::fromStdString(photo_)));
            other_ = path("other.png");
            ASSERT_TRUE(testing_support::markedImage(600, 400).save(QString::fromStdString(other_)));
            startSize_ = shard % 3 == 1 ? fullScreen() : Size(1220, 700);
        }
        if (window->frame().size != startSize_) ASSERT_NO_FATAL_FAILURE(resizeTo(startSize_));
        drop(photo_);
        ASSERT_EQ(s().imageUrl, photo_);
        ASSERT_TRUE(waitUntilSettledFully());
        beneath_ = modeOf(s().toolType);
        openedAt(window->frame().size);
    }

    bool settledFully() {
        const int32_t mode = s().toolType;
        // A shape's mask is made once its tool has reported it, 0.05 s after it was laid.
        const bool shape = mode == screen::ToolTypeCircular || mode == screen::ToolTypeHorizontal ||
                           mode == screen::ToolTypeVertical;
        if (shape && !s().maskImage) return false;
        if (const tools::TouchDrawView* host = o().touchDrawView) {
            if (host->oval() && host->oval()->isReportPending()) return false;
            if (host->lineRectvw() && host->lineRectvw()->isReportPending()) return false;
        }
        if (mode == screen::ToolTypeOverlay && !s().overlayImage) return false;
        // The overlay draws its picture in the background: settled once its last change is drawn.
        if (mode == screen::ToolTypeOverlay && o().imageWatermarkView) {
            const auto& now = o().imageWatermarkView->overlayObj();
            const auto& drawn = s().overlayObj;
            if (now && (!drawn || drawn->imgName != now->imgName || drawn->alpha != now->alpha ||
                        drawn->angle != now->angle || drawn->percentSize != now->percentSize ||
                        drawn->bgcolor != now->bgcolor || drawn->boundedRect != now->boundedRect))
                return false;
        }
        return !screen().renderRequests().isBusy() && !screen().maskRequests().isBusy() &&
               !screen().blendRequests().isBusy() && !screen().autoFocusRequests().isBusy() &&
               !screen().modeStepsPending() && !screen().shapeSettlePending() && !s().isRunningAlgorithm &&
               !screen().isExporting();
    }
    bool waitUntilSettledFully() {
        QTest::qWait(80);  // past a new shape's first report, usually
        return waitLong([&] { return settledFully(); });
    }
    // A full-size save or render on a busy machine: up to a minute.
    static bool waitLong(const std::function<bool()>& condition) {
        for (int i = 0; i < 6000 && !condition(); ++i) QTest::qWait(10);
        return condition();
    }
    // Presses spaced past the double-click interval.
    void spacePress() {
        const qint64 since = clock_.isValid() ? clock_.elapsed() : 1 << 30;
        const int wait = kDoubleClick + 20 - int(since);
        if (wait > 0) QTest::qWait(wait);
        clock_.start();
    }
    void resizeTo(Size size) {
        const Rect f = window->frame();
        const Size before = screen().view()->frame().size;
        window->setFrame(Rect(f.x(), f.y(), size.width, size.height), true);
        if (f.size != size) {
            ASSERT_TRUE(waitFor([&] { return screen().view()->frame().size != before; }));
        }
        auto& centre = NotificationCenter::defaultCenter();
        centre.postNotificationName(screen::kNotificationWindowResized);
        centre.postNotificationName(screen::kNotificationWindowEndResizing);
    }

    // ---- Pointer helpers: window points of a widget, drags through the window system

    QPoint centreOf(const QWidget* w) const { return w->mapTo(window.get(), QPoint(w->width() / 2, w->height() / 2)); }
    // A point of a flipped tool view (y up) in the window.
    QPoint inWindow(const QWidget* view, Point p) const {
        return view->mapTo(window.get(), QPoint(int(std::lround(p.x)), int(std::lround(view->height() - p.y))));
    }
    void dragInWindow(QPoint from, QPoint to, int steps = 6) {
        spacePress();
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(window->windowHandle(), from + (to - from) * i / steps);
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, to);
        QApplication::processEvents();
    }
    void clickInWindow(QPoint at) {
        spacePress();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // The handles of the shape, band or frame on screen that are visible.
    std::vector<QWidget*> handles() const {
        std::vector<QWidget*> out;
        tools::TouchDrawView* host = o().touchDrawView;
        if (!host) return out;
        auto add = [&](QWidget* w) {
            if (w && w->isVisible()) out.push_back(w);
        };
        if (host->oval())
            for (tools::PointButton* b : host->oval()->arrOvalPoints()) add(b);
        if (host->lineRectvw())
            for (View* v : host->lineRectvw()->handles()) add(v);
        if (host->blendRectvw())
            for (View* v : host->blendRectvw()->handles()) add(v);
        if (host->cropRectvw())
            for (tools::PointButton* b : host->cropRectvw()->handles()) add(b);
        return out;
    }
    void dragHandle(int which, int dx, int dy) {
        const std::vector<QWidget*> all = handles();
        if (all.empty()) return;
        o().touchDrawView->setHidden(false);
        const QPoint from = centreOf(all[size_t(which) % all.size()]);
        dragInWindow(from, from + QPoint(dx, dy), std::max(1, std::max(std::abs(dx), std::abs(dy)) / 8));
    }
    void dragBody(int direction, double fraction) {
        tools::TouchDrawView* host = o().touchDrawView;
        if (!host) return;
        const double d = fraction * std::min(host->width(), host->height());
        const QPoint by(direction == 0 ? int(d) : direction == 1 ? -int(d) : 0,
                        direction == 2 ? int(d) : direction == 3 ? -int(d) : 0);
        std::optional<QPoint> from;
        if (host->oval())
            from = inWindow(host, host->getOvalRect().center());
        else if (host->lineRectvw())
            from = inWindow(host, host->getLineRectInnerRect().center());
        else if (host->cropRectvw() && host->cropRectvw()->isVisible())
            from = inWindow(host, host->getCropRect().center());
        else if (host->blendRectvw() && host->blendRectvw()->isVisible())
            from = centreOf(host->blendRectvw());
        if (!from) return;
        host->setHidden(false);
        dragInWindow(*from, *from + by);
    }
    void typeInto(TextField* field, const QString& text) {
        QLineEdit* editor = field ? field->findChild<QLineEdit*>() : nullptr;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    // The colour wells of a panel, by tag.
    ColorWell* wellIn(View* panel, int tag) const {
        if (!panel) return nullptr;
        for (QWidget* w : panel->findChildren<QWidget*>())
            if (auto* well = dynamic_cast<ColorWell*>(w); well && well->tag() == tag) return well;
        return nullptr;
    }

    // ---- The actions

    // An action that can be done in the screen's current mode; `nudge`
    // draws a one-unit change of the mode's own control (after a save).
    Action draw(std::mt19937& rng, bool last, bool nudge) {
        const int32_t mode = s().toolType;
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
        std::vector<Action> choices, nudges;
        auto add = [&](int times, Action a) {
            for (int i = 0; i < times; ++i) choices.push_back(a);
        };
        add(2, {Kind::Menu, pick(5)});
        add(2, {Kind::Tool, pick(5)});
        add(1, {Kind::Resize, pick(3)});
        add(1, {Kind::ResetAll});
        add(1, {Kind::Save});
        add(1, {Kind::OpenOther, pick(3), real(0, 1)});
        if (pick(3) == 0) add(1, {Kind::Share});
        const bool slides = (mode >= 0 && mode <= 4) || mode == screen::ToolTypeCustomErase ||
                            mode == screen::ToolTypeOverlay;
        if (slides) {
            add(4, {Kind::Slider, pick(kSliderCount), real(0.05, 0.95)});
            add(1, {Kind::Slider, pick(kSliderCount), pick(2) ? 1.0 : -1.0, true});
            add(1, {Kind::Typed, pick(kSliderCount), real(0.05, 0.95), last && pick(2) == 0});
            add(1, {Kind::Reset});
            add(1, {Kind::GroupReset, pick(4)});
            nudges.push_back({Kind::Slider, pick(kSliderCount), pick(2) ? 1.0 : -1.0, true});
            Action typed{Kind::Typed, pick(kSliderCount), pick(2) ? 1.0 : -1.0};
            typed.byOne = true;
            nudges.push_back(typed);
        }
        switch (mode) {
            case screen::ToolTypeEdge:
                add(3, {Kind::Stroke, 0, real(0.12, 0.3)});
                add(2, {Kind::AutoFocus, 0, 0, last && pick(2) == 0});
                add(1, {Kind::AutoFocusReset});
                break;
            case screen::ToolTypeCustom:
            case screen::ToolTypeCustomErase:
                add(3, {Kind::Stroke, 0, real(0.08, 0.3)});
                add(1, {Kind::EraseMode, pick(2)});
                add(2, {Kind::ZoomCentre, 0, real(0.1, 0.9), pick(2) == 0});
                break;
            case screen::ToolTypeCircular:
            case screen::ToolTypeHorizontal:
            case screen::ToolTypeVertical:
                add(2, {Kind::Body, pick(4), real(0.1, 0.25)});
                add(3, {Kind::Handle, pick(8), real(-60, 60)});
                add(1, {Kind::Handle, pick(8), pick(2) ? 1.0 : -1.0, true});
                nudges.push_back({Kind::Handle, pick(8), pick(2) ? 1.0 : -1.0, true});
                break;
            case screen::ToolTypeCrop:
                add(2, {Kind::Handle, pick(8), real(-80, 80)});
                add(1, {Kind::Body, pick(4), real(0.05, 0.2)});
                add(2, {Kind::CropField, pick(4), real(0.05, 0.6), pick(2) == 0});
                add(1, {Kind::CropRatio, pick(8)});
                add(1, {Kind::CropOrientation, pick(2)});
                add(3, {Kind::CropApply});
                add(1, {Kind::Reset});
                nudges.push_back({Kind::CropField, 2 + pick(2), pick(2) ? 1.0 : -1.0, true});
                break;
            case screen::ToolTypeRotate:
                add(4, {Kind::Turn, pick(4)});
                add(2, {Kind::FineAngle, 0, real(-40, 40)});
                add(1, {Kind::FineAngle, 0, pick(2) ? 1.0 : -1.0, true});
                add(1, {Kind::Reset});
                nudges.push_back({Kind::FineAngle, 0, pick(2) ? 1.0 : -1.0, true});
                break;
            case screen::ToolTypeTextEditor:
                add(3, {Kind::Text, pick(3), 0, pick(3) != 0});
                add(5, {Kind::TextStyle, pick(8), real(0, 1)});
                nudges.push_back({Kind::TextStyle, 1, pick(2) ? 1.0 : -1.0, true});
                break;
            case screen::ToolTypeOverlay:
                add(6, {Kind::Overlay, pick(6), real(0, 1)});
                // Any of the overlay's own controls, by one step.
                nudges.push_back({Kind::Overlay, choices.back().a, pick(2) ? 1.0 : -1.0, true});
                break;
            case screen::ToolTypeBlend:
                add(4, {Kind::BlendSlider, pick(8), real(-80, 80)});
                add(1, {Kind::BlendSlider, pick(8), pick(2) ? 1.0 : -1.0, true});
                add(2, {Kind::Handle, pick(4), real(-60, 60)});
                add(1, {Kind::Body, 2 + pick(2), real(0.05, 0.2)});
                nudges.push_back({Kind::BlendSlider, pick(8), pick(2) ? 1.0 : -1.0, true});
                break;
            default: break;
        }
        if (nudge && !nudges.empty()) return nudges[size_t(pick(int(nudges.size())))];
        return choices[size_t(pick(int(choices.size())))];
    }

    // One change of one control of the mode on screen, drawn evenly over
    // its controls (in a mode with sliders, half of them over the fourteen);
    // a crop change is applied.
    std::vector<Action> drawProbe(std::mt19937& rng) {
        const int32_t mode = s().toolType;
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
        const bool byOne = pick(2) == 0;
        const double step = pick(2) ? 1.0 : -1.0;
        const bool slides = (mode >= 0 && mode <= 4) || mode == screen::ToolTypeCustomErase ||
                            mode == screen::ToolTypeOverlay;
        if (slides && pick(2) == 0) {
            const int which = pick(kSliderCount);
            if (!byOne) return {{Kind::Slider, which, real(0.05, 0.95)}};
            Action typed{Kind::Typed, which, step};
            typed.byOne = true;
            return {pick(2) ? Action{Kind::Slider, which, step, true} : typed};
        }
        switch (mode) {
            case screen::ToolTypeEdge: {
                const Kind kinds[] = {Kind::Stroke, Kind::AutoFocus, Kind::AutoFocusReset};
                return {{kinds[pick(3)], 0, real(0.12, 0.3)}};
            }
            case screen::ToolTypeCustom:
            case screen::ToolTypeCustomErase:
                switch (pick(3)) {
                    case 0: return {{Kind::Stroke, 0, real(0.08, 0.3)}};
                    case 1: return {{Kind::EraseMode, pick(2)}};
                    default: return {{Kind::ZoomCentre, 0, real(0.1, 0.9)}};
                }
            case screen::ToolTypeCircular:
            case screen::ToolTypeHorizontal:
            case screen::ToolTypeVertical:
                if (byOne) return {{Kind::Handle, pick(8), step, true}};
                if (pick(2)) return {{Kind::Handle, pick(8), real(-60, 60)}};
                return {{Kind::Body, pick(4), real(0.1, 0.25)}};
            case screen::ToolTypeCrop: {
                const Action apply{Kind::CropApply};
                switch (pick(6)) {
                    case 0: return {{Kind::CropField, pick(4), step, true}};
                    case 1: return {{Kind::CropField, pick(4), real(0.05, 0.6)}, apply};
                    case 2: return {{Kind::Handle, pick(8), real(-80, 80)}, apply};
                    case 3: return {{Kind::Body, pick(4), real(0.05, 0.2)}, apply};
                    case 4: return {{Kind::CropRatio, pick(8)}, apply};
                    default: return {{Kind::CropOrientation, pick(2)}, apply};
                }
            }
            case screen::ToolTypeRotate:
                switch (pick(3)) {
                    case 0: return {{Kind::Turn, pick(4)}};
                    case 1: return {{Kind::FineAngle, 0, step, true}};
                    default: return {{Kind::FineAngle, 0, real(-40, 40)}};
                }
            case screen::ToolTypeTextEditor: {
                const int which = textShown() ? pick(11) : 10;
                if (which == 10) return {{Kind::Text, pick(4), 0, true}};
                if (which == 9) return {{Kind::TextStyle, 1, step, true}};
                return {{Kind::TextStyle, which, real(0, 1)}};
            }
            case screen::ToolTypeOverlay: return {{Kind::Overlay, pick(6), byOne ? step : real(0, 1), byOne}};
            case screen::ToolTypeBlend:
                // Half of them over the eight values, as the sliders elsewhere.
                switch (pick(4)) {
                    case 1: return {{Kind::Handle, pick(4), real(-60, 60)}};
                    case 2: return {{Kind::Body, 2 + pick(2), real(0.05, 0.2)}};
                    default: return {{Kind::BlendSlider, pick(8), byOne ? step : real(-80, 80), byOne}};
                }
            default: return {};
        }
    }

    // An action drawn to change nothing: a look at a panel and back, a mode
    // and back, a resize and back, the tips, the share menu.
    Action drawNoOp(std::mt19937& rng) {
        const int which = int(rng() % 5u);
        switch (which) {
            case 0: return {Kind::Tool, int(rng() % 2u) == 0 ? 0 : (rng() % 2u ? 1 : 3), 0, false, true};
            case 1: return {Kind::Menu, int(rng() % 5u), 0, false, true};
            case 2: return {Kind::Resize, 1 + int(rng() % 2u), 0, false, true};
            case 3: return {Kind::Tips, 0, 0, false, true};
            default: return {Kind::Share, 0, 0, false, true};
        }
    }

    Slider* sliderOf(int which) const { return o().*(kSliders[which % kSliderCount].slider); }
    TextField* fieldOf(int which) const { return o().*(kSliders[which % kSliderCount].field); }

    // A row of the mode menu clicked, once its lock after the last choice
    // lets go; false when the lock held or the row has no cell.
    bool clickMenuRow(int row) {
        if (!waitFor([&] { return !s().isEffectApplying; })) return false;
        View* cell = o().tblMenuItems ? o().tblMenuItems->viewAtRow(row) : nullptr;
        if (!cell) return false;
        clickInWindow(cell->mapTo(window.get(), QPoint(20, cell->height() / 2)));
        return true;
    }

    void perform(const Action& x) {
        dismissAlerts();
        const screen::MainScreenOutlets& c = o();
        switch (x.kind) {
            case Kind::Menu: ASSERT_TRUE(clickMenuRow(x.a)) << "the menu's row " << x.a << " took no click"; break;
            case Kind::Tool: {
                static const char* titles[] = {"Crop", "Rotate", "Shape", "Text", "Blend"};
                // The bar refuses a tool while a render runs; the user tries again.
                ASSERT_TRUE(waitFor([&] { return !s().isRunningAlgorithm; }));
                clickButtonIn(c.vwTopContainer, titles[x.a]);
                break;
            }
            case Kind::Resize: ASSERT_NO_FATAL_FAILURE(resizeTo(sizeOf(x.a))); break;
            case Kind::ResetAll: clickOwnButton(c.vwSettingOptions, "Reset all"); break;
            case Kind::Reset:
                // The reset's own lock lets go a second after the last one.
                ASSERT_TRUE(waitFor([&] { return !s().isRunningAlgorithm && !s().disableResetCurrentFilter; }));
                screen().btnResetCurrentEffectTapped(nullptr);
                break;
            case Kind::GroupReset: {
                View tagged;
                tagged.setTag(x.a);
                screen().btnResetSliderSettingsTapped(&tagged);
                break;
            }
            case Kind::Share: sharedNow(); break;
            case Kind::Tips: {
                if (s().menuSelectedIndex < 0 || s().menuSelectedIndex > 4) break;
                screen().showTipsScreen();
                QApplication::processEvents();
                screen().btnCloseOnTipsTapped(nullptr);
                break;
            }
            case Kind::Slider: {
                Slider* slider = sliderOf(x.a);
                if (!slider || !slider->isVisible()) break;
                const double value = x.flag ? std::clamp(slider->doubleValue() + x.b, slider->minValue(), slider->maxValue())
                                            : slider->minValue() + x.b * (slider->maxValue() - slider->minValue());
                moveSlider(slider, value);
                break;
            }
            case Kind::Typed: {
                Slider* slider = sliderOf(x.a);
                if (!slider || !slider->isVisible()) break;
                const double value = x.byOne ? std::clamp(slider->doubleValue() + x.b, slider->minValue(), slider->maxValue())
                                             : slider->minValue() + x.b * (slider->maxValue() - slider->minValue());
                ASSERT_NO_FATAL_FAILURE(typeInto(fieldOf(x.a), QString::number(std::lround(value))));
                // Its apply, half a second after the last key.
                if (!x.flag) ASSERT_TRUE(waitFor([&] { return !screen().typedValuePending(); }));
                break;
            }
            case Kind::Stroke: {
                spacePress();
                c.paintView->setHidden(false);
                if (c.paintControl) c.paintControl->setLineWidth(14);
                paintCircleOnCanvas(x.b);
                break;
            }
            case Kind::EraseMode: {
                Button* b = x.a ? c.btnEraser : c.btnPaint;
                if (b && b->isVisible()) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
                break;
            }
            case Kind::ZoomCentre: {
                // The centre counts only where a motion or twist blurs.
                if (x.flag) moveSlider(c.sliderMotionBlurAmount, 60);
                Button* place = c.btnPlaceCenter;
                View* brush = c.brushImageView;
                if (!place || !place->isVisible() || !brush) break;
                QTest::mouseClick(place, Qt::LeftButton, {}, QPoint(place->width() / 2, place->height() / 2));
                brush->setHidden(false);
                clickInWindow(brush->mapTo(window.get(), QPoint(int(brush->width() * x.b),
                                                                int(brush->height() * (1 - x.b / 2)))));
                break;
            }
            case Kind::AutoFocus:
                if (!s().isAutoFindEgesDrawed) break;
                if (x.flag) pool_ = std::make_unique<testing_support::PoolBlocker>();
                QTest::mouseClick(c.btnAutoFocus, Qt::LeftButton);
                break;
            case Kind::AutoFocusReset:
                ASSERT_TRUE(waitFor([&] { return !screen().autoFocusRequests().isBusy(); }));
                screen().btnResetAutoFindTapped(nullptr);
                break;
            case Kind::Body: dragBody(x.a, x.b); break;
            case Kind::Handle: {
                const int d = int(std::lround(x.b));
                // Alternate handles move across, the others along.
                if (x.a % 2) dragHandle(x.a / 2, d, 0);
                else dragHandle(x.a / 2, 0, d);
                break;
            }
            case Kind::CropField: {
                TextField* fields[] = {c.txtCrop_x, c.txtCrop_y, c.txtCrop_width, c.txtCrop_height};
                Stepper* steppers[] = {c.stepperCrop_x, c.stepperCrop_y, c.stepperCrop_w, c.stepperCrop_h};
                TextField* field = fields[x.a % 4];
                if (!field || !field->isVisible()) break;
                const long now = long(field->doubleValue());
                if (x.flag) {
                    Stepper* stepper = steppers[x.a % 4];
                    stepper->setDoubleValue(double(now + long(x.b >= 0 ? 1 : -1)));
                    screen().stepperCropTapped(stepper);
                } else {
                    ASSERT_NO_FATAL_FAILURE(typeInto(field, QString::number(long(now * (0.7 + x.b / 2)))));
                }
                ASSERT_TRUE(waitFor([&] { return !screen().typedValuePending(); }));
                // One point wider is worth applying, as the user would.
                if (x.flag) screen().btnApplyCropImageTapped(nullptr);
                break;
            }
            case Kind::CropRatio:
                screen().selectCropRatioTapped(nullptr);
                c.tblPopupOptions->selectRow(x.a);
                QApplication::processEvents();
                break;
            case Kind::CropOrientation:
                if (x.a) screen().btnPortraitTapped(nullptr);
                else screen().btnLandscapeTapped(nullptr);
                break;
            case Kind::CropApply: screen().btnApplyCropImageTapped(nullptr); break;
            case Kind::Turn: {
                Button* flips[] = {c.btnFlipH, c.btnFlipV};
                if (x.a < 2)
                    QTest::mouseClick(flips[x.a], Qt::LeftButton, {}, QPoint(flips[x.a]->width() / 2, flips[x.a]->height() / 2));
                else if (x.a == 2)
                    screen().btnRotateLeftTapped(nullptr);
                else
                    screen().btnRotateRightTapped(nullptr);
                break;
            }
            case Kind::FineAngle: {
                Slider* angle = c.sliderRoateAngle;
                const double value = x.flag ? angle->doubleValue() + x.b : x.b;
                angle->setDoubleValue(std::clamp(value, angle->minValue(), angle->maxValue()));
                screen().handleSliderRotateAngle(angle);
                break;
            }
            case Kind::Text: {
                tools::TextWatermarkView* tool = c.textWatermarkView;
                if (!tool->waterMarkObj() || !tool->isEditorBoxShown()) tool->btnAddTextWatermarkTapped(nullptr);
                static const char* words[] = {"HELLO", "Big red words", "MARK"};
                if (x.a < 3) {
                    ASSERT_NO_FATAL_FAILURE(typeText(words[x.a]));
                } else {
                    // Two lines, for the alignment to show.
                    ASSERT_NO_FATAL_FAILURE(typeText("Big red"));
                    QTest::keyClick(tool->textField()->findChild<QPlainTextEdit*>(), Qt::Key_Return);
                    ASSERT_NO_FATAL_FAILURE(typeText("words"));
                }
                if (x.flag) tool->btnApplyTextWatermarkTapped(nullptr);
                break;
            }
            case Kind::TextStyle: ASSERT_NO_FATAL_FAILURE(restyleText(x)); break;
            case Kind::Overlay: ASSERT_NO_FATAL_FAILURE(changeOverlay(x)); break;
            case Kind::BlendSlider: {
                tools::TopBottomBlendView* panel = c.vwTopBottomBlend;
                Slider* slider = panel->slider(x.a);
                slider->setDoubleValue(x.flag ? slider->doubleValue() + x.b : x.b);
                panel->tryToPerform("handleSliderSettongRegion:", slider);
                break;
            }
            case Kind::Save: {
                pool_.reset();
                ASSERT_TRUE(waitUntilSettledFully());
                ASSERT_NO_FATAL_FAILURE(saveTo(nextFile()));
                break;
            }
            case Kind::OpenOther: {
                pool_.reset();
                ASSERT_TRUE(waitUntilSettledFully());
                const std::string target = x.a == 2 ? photo_ : other_;
                drop(target);
                openedAnew_ = true;
                if (questionShown()) {
                    // Save, Don't Save or Cancel, by the action's own draw.
                    if (x.b < 0.4) {
                        answerSaveChanges("Don't Save");
                    } else if (x.b < 0.7) {
                        answerSaveChanges("Save");
                        ASSERT_NO_FATAL_FAILURE(saveTo(nextFile()));
                    } else {
                        answerSaveChanges("Cancel");
                        openedAnew_ = false;
                    }
                }
                if (openedAnew_) {
                    // A save over a panel writes no effect: the photo stays and the question comes again.
                    ASSERT_TRUE(waitLong([&] { return s().imageUrl == target || questionShown(); }));
                    if (questionShown()) {
                        answerSaveChanges("Cancel");
                        openedAnew_ = false;
                    }
                    ASSERT_TRUE(waitUntilSettledFully());
                }
                break;
            }
        }
        QApplication::processEvents();
        dismissAlerts();
        trackBeneath();
        trackTrail(x.kind);
    }

    QImage canvasShot() const { return testing_support::screenShotOf(*o().paintView); }
    // The applied texts the tool shows.
    static std::vector<View*> shownTexts(const tools::TextWatermarkView* tool) {
        std::vector<View*> shown;
        for (size_t i = 0; tool->renderedTextAt(i); ++i)
            if (View* text = tool->renderedTextAt(i); text->isVisible()) shown.push_back(text);
        return shown;
    }
    bool textShown() const {
        const tools::TextWatermarkView* tool = o().textWatermarkView;
        if (tool->waterMarkObj() && !tool->waterMarkObj()->txtStr.empty()) return true;
        return !shownTexts(tool).empty();
    }
    // A click on a shown text, the one the draw picks, takes it up.
    void takeUpText(tools::TextWatermarkView* tool, double draw) {
        const std::vector<View*> shown = shownTexts(tool);
        if (!shown.empty()) clickInWindow(centreOf(shown[size_t(draw * double(shown.size())) % shown.size()]));
    }
    // A click on the tool where no text lies lets the open one go.
    void releaseText(tools::TextWatermarkView* tool) {
        for (int k = 1; k < 16; ++k) {
            const QPoint at(tool->width() * (k % 4 * 2 + 1) / 8, tool->height() * (k / 4 * 2 + 1) / 8);
            bool onText = false;
            for (size_t i = 0; tool->renderedTextAt(i); ++i)
                onText = onText || tool->renderedTextAt(i)->geometry().adjusted(-30, -30, 30, 30).contains(at);
            if (View* box = tool->vwTextContainer(); box && box->isVisible())
                onText = onText || box->geometry().adjusted(-60, -60, 60, 60).contains(at);
            if (onText) continue;
            clickInWindow(tool->mapTo(window.get(), at));
            return;
        }
    }

    // The text tool's open record restyled as its panel does; an applied
    // text is taken up by a click on it first.
    void restyleText(const Action& x) {
        tools::TextWatermarkView* tool = o().textWatermarkView;
        // The text tool opens an empty record of its own: the user restyles a text there is.
        if (!tool->waterMarkObj() || tool->waterMarkObj()->txtStr.empty()) takeUpText(tool, x.b);
        if (!tool->waterMarkObj()) return;
        View* panel = o().vwWatermarkSetting;
        switch (x.a) {
            case 0:
                if (s().arrFontList.empty()) break;
                screen().selectFontTapped(nullptr);
                o().tblPopupOptions->selectRow(long(x.b * double(std::min<size_t>(s().arrFontList.size(), 12))));
                break;
            case 1: {
                QLineEdit* size = tool->txtFontSize()->findChild<QLineEdit*>();
                ASSERT_NE(size, nullptr);
                const long now = std::lround(tool->txtFontSize()->doubleValue());
                const long value = x.flag ? std::max(1L, now + long(x.b)) : 12 + long(x.b * 60);
                ASSERT_NO_FATAL_FAILURE(typeInto(tool->txtFontSize(), QString::number(value)));
                ASSERT_TRUE(waitFor([&] { return !tool->isTypedValuePending(); }));
                break;
            }
            case 2: {
                ColorWell* well = wellIn(panel, int(x.b * 3) % 3);
                if (!well) well = wellIn(tool, int(x.b * 3) % 3);
                if (!well) break;
                well->setColor(Color(x.b, 1 - x.b, 0.3, 1));
                tool->tryToPerform("colorPickerColorWellChanged:", well);
                break;
            }
            case 3: {
                static const char* aligns[] = {"btnLeftAlignTextWatermarkTapped:", "btnCenterAlignTextWatermarkTapped:",
                                               "btnRightAlignTextWatermarkTapped:"};
                tool->tryToPerform(aligns[int(x.b * 3) % 3], nullptr);
                break;
            }
            case 4:
                tool->sliderRotateAngle()->setDoubleValue(tool->sliderRotateAngle()->minValue() +
                                                          x.b * (tool->sliderRotateAngle()->maxValue() -
                                                                 tool->sliderRotateAngle()->minValue()));
                tool->handleSliderRotationAngle();
                break;
            case 5:
                tool->sliderAlpha()->setDoubleValue(tool->sliderAlpha()->minValue() +
                                                    x.b * (tool->sliderAlpha()->maxValue() - tool->sliderAlpha()->minValue()));
                tool->tryToPerform("handleSliderAlpha:", tool->sliderAlpha());
                break;
            case 6: {
                View* cover = tool->vwTransparent();
                // A text being typed takes a press as a place in its letters:
                // the user lets it go and takes it up again to move it.
                if (cover && !cover->isVisible()) {
                    releaseText(tool);
                    takeUpText(tool, x.b);
                }
                if (!cover || !cover->isVisible()) break;
                const QPoint from = centreOf(cover);
                dragInWindow(from, from + QPoint(int(60 * x.b) - 30, int(40 * x.b) - 20));
                break;
            }
            case 7: tool->btnDeleteKeyTapped(); break;
            case 8: {
                // The words of each line in another order: a box of the same
                // size, another text. One word alone goes backwards.
                tool->enableTextEvents();
                auto* editor = tool->textField()->findChild<QPlainTextEdit*>();
                ASSERT_NE(editor, nullptr);
                const QString now = editor->toPlainText();
                QStringList lines = now.split('\n');
                bool moved = false;
                for (QString& line : lines) {
                    QStringList words = line.split(' ');
                    if (words.size() < 2) continue;
                    words.append(words.takeFirst());
                    line = words.join(' ');
                    moved = true;
                }
                QString turned = lines.join('\n');
                if (!moved) std::reverse(turned.begin(), turned.end());
                if (turned == now) turned += "I";
                editor->setFocus();
                ASSERT_TRUE(waitFor([&] { return tool->textField()->hasKeyboardFocus(); }));
                editor->selectAll();
                for (const QChar ch : turned) {
                    if (ch == '\n') QTest::keyClick(editor, Qt::Key_Return);
                    else QTest::keyClicks(editor, QString(ch));
                }
                tool->btnApplyTextWatermarkTapped(nullptr);
                break;
            }
        }
    }

    void changeOverlay(const Action& x) {
        tools::ImageWatermarkView* tool = o().imageWatermarkView;
        if (!tool) return;
        auto set = [&](Slider* slider, const char* action) {
            if (!slider) return;
            const double value = x.flag ? slider->doubleValue() + x.b
                                        : slider->minValue() + x.b * (slider->maxValue() - slider->minValue());
            slider->setDoubleValue(std::clamp(value, slider->minValue(), slider->maxValue()));
            tool->tryToPerform(action, slider);
        };
        switch (x.a) {
            case 0: {
                PopUpButton* designs = o().popupOverlayShapes;
                const int n = int(designs->itemTitles().size());
                if (n == 0) break;
                designs->selectItemAtIndex(x.flag ? (designs->indexOfSelectedItem() + 1) % n : int(x.b * n) % n);
                screen().overlayShapeSelected(nullptr);
                break;
            }
            case 1: set(tool->sliderSizeImage(), "handleSliderSize:"); break;
            case 2: set(tool->sliderAlpha(), "handleSliderAlpha:"); break;
            case 3: set(tool->sliderRotateAngle(), "handleSliderRotationAngle:"); break;
            case 4: {
                // By one step: a few levels of red more or less.
                const Color now = tool->bgColorWell()->color();
                const Color next = x.flag ? Color(std::clamp(now.red + 0.03 * x.b, 0.0, 1.0) == now.red
                                                      ? now.red - 0.03 * x.b
                                                      : std::clamp(now.red + 0.03 * x.b, 0.0, 1.0),
                                                  now.green, now.blue, now.alpha)
                                          : Color(x.b, 0.2, 1 - x.b, 1);
                tool->bgColorWell()->setColor(next);
                tool->tryToPerform("colorPickerColorWellChanged:", tool->bgColorWell());
                break;
            }
            case 5: {
                const Point start = tool->containerRect().center();
                const QPoint from = inWindow(tool, start);
                const QPoint by = x.flag ? QPoint(int(x.b), 0) : QPoint(int(80 * x.b) - 40, int(60 * x.b) - 30);
                dragInWindow(from, from + by);
                break;
            }
        }
    }

    // ---- Files

    std::string nextFile() { return path("saved-" + std::to_string(++files_) + ".bmp"); }
    // Saves through the save panel to the file, as the save button does.
    void saveTo(const std::string& file) {
        if (!SavePanel::shownPanel()) clickSave();
        // The panel waits for a render or an Auto Focus under way.
        ASSERT_TRUE(waitLong([] { return SavePanel::shownPanel() != nullptr; }));
        typeInSavePanel(file);
        QMetaObject::invokeMethod(SavePanel::shownPanel()->dialog(), "accept");
        ASSERT_TRUE(waitLong([] { return !SavePanel::shownPanel(); }));
        QTest::qWait(50);  // the panel's answer arrives from the event loop
        ASSERT_TRUE(waitLong([&] { return !screen().isExporting(); }));
        QTest::qWait(20);
        dismissAlerts();
        written_.push_back(file);
    }
    static QImage read(const std::string& file) {
        QImage image(QString::fromStdString(file));
        return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB888);
    }
    // What a save writes now, saved to a new file and read back.
    QImage saveNow(const std::string& name) {
        pool_.reset();
        if (!waitUntilSettledFully()) return {};
        dismissAlerts();
        const std::string file = path(name + "-" + std::to_string(++files_) + ".bmp");
        saveTo(file);
        if (HasFatalFailure()) return {};
        return read(file);
    }
    // What a save writes now, by the share's render: the save's own picture
    // without a file, for a way out that leaves no screen to save from.
    QImage sharedNow() {
        pool_.reset();
        if (!waitUntilSettledFully()) return {};
        dismissAlerts();
        if (SharingServicePicker* old = SharingServicePicker::shownPicker()) old->menu()->hide();
        if (!waitFor([] { return SharingServicePicker::shownPicker() == nullptr; })) return {};
        screen().btnSocialShareImageTapped(nullptr);
        if (!waitLong([] { return SharingServicePicker::shownPicker() != nullptr; })) return {};
        const QImage shot = SharingServicePicker::shownPicker()->image().convertToFormat(QImage::Format_RGB888);
        SharingServicePicker::shownPicker()->menu()->hide();
        QApplication::processEvents();
        return shot;
    }

    static long pixelsApart(const QImage& a, const QImage& b, int level) {
        if (a.size() != b.size()) return -1;
        const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
        long far = 0;
        for (int r = 0; r < x.height(); ++r) {
            const uchar *p = x.constScanLine(r), *q = y.constScanLine(r);
            for (int i = 0; i < x.width(); ++i, p += 3, q += 3)
                if (std::abs(p[0] - q[0]) > level || std::abs(p[1] - q[1]) > level || std::abs(p[2] - q[2]) > level)
                    ++far;
        }
        return far;
    }
    static bool samePicture(const QImage& a, const QImage& b, double share = kShare, int level = kLevel) {
        if (a.isNull() || b.isNull()) return false;
        const long far = pixelsApart(a, b, level);
        return far >= 0 && double(far) <= share * a.width() * a.height();
    }
    static std::string apart(const QImage& a, const QImage& b) {
        std::ostringstream out;
        if (a.isNull() || b.isNull()) return "no picture";
        if (a.size() != b.size())
            out << a.width() << "x" << a.height() << " against " << b.width() << "x" << b.height();
        else
            out << pixelsApart(a, b, 0) << " pixels apart, " << pixelsApart(a, b, 2) << " by more than 2 levels";
        return out.str();
    }

    // A mode's shape is laid where the window was when it was entered and
    // comes back through each size the window takes while it shows: the
    // sizes since the photo opened, with each entry of the mode, make what
    // the program lays for it.
    struct Step {
        Size size;
        bool entry;
    };
    void openedAt(Size size) {
        openSize_ = size;
        trail_.clear();
        lastSeen_ = modeOf(s().toolType);
        trail_[lastSeen_] = {{size, false}};
    }
    void trackTrail(Kind kind) {
        const int32_t now = modeOf(s().toolType);
        const Size size = window->frame().size;
        if (now != lastSeen_ || kind == Kind::Reset || kind == Kind::ResetAll) {
            // A mode that keeps no shape lays its own parts at each entry;
            // a reset lays the shape again.
            if (!keepsEdits(now) || kind == Kind::Reset || kind == Kind::ResetAll || now == screen::ToolTypeBlend)
                trail_[now].clear();
            trail_[now].push_back({size, true});
        } else if (kind == Kind::Resize) {
            trail_[now].push_back({size, false});
        }
        lastSeen_ = now;
    }

    // What a fresh open of the photo writes in the mode: a fresh screen,
    // the photo opened, the mode entered at the sizes it was, a save read
    // back. `enters`: the mode is entered once more at the window's last size.
    QImage laidFor(const std::string& photo, int32_t mode, Size last, bool enters) {
        std::vector<Step> steps = trail_.count(mode) ? trail_[mode] : std::vector<Step>{};
        // A photo opened with the mode on is laid as one opened and then
        // shown in the mode: a fresh open starts with none.
        if (!steps.empty() && !steps.front().entry && mode != screen::ToolTypeNone) steps.front().entry = true;
        if (enters || steps.empty()) steps.push_back({last, true});
        else if (steps.back().size != last) steps.push_back({last, false});
        std::ostringstream key;
        key << photo << "|" << mode << "|" << openSize_.width << "x" << openSize_.height;
        for (const Step& step : steps) key << "|" << step.size.width << "x" << step.size.height << (step.entry ? "e" : "");
        if (const auto it = laid_.find(key.str()); it != laid_.end()) return read(it->second);
        pool_.reset();
        EditingScreen::TearDown();
        EditingScreen::SetUp();
        screen().setOutputOpener([](const std::string&) {});
        resizeTo(openSize_);
        drop(photo);
        if (s().imageUrl != photo || !waitUntilSettledFully()) return {};
        for (const Step& step : steps) {
            if (window->frame().size != step.size) resizeTo(step.size);
            if (step.entry) {
                if (modeOf(s().toolType) == mode) {
                    enterMode(mode == screen::ToolTypeEdge ? screen::ToolTypeCircular : screen::ToolTypeEdge);
                    waitUntilSettledFully();
                }
                enterMode(mode);
            }
            if (!waitUntilSettledFully()) return {};
        }
        const std::string file = path("laid-" + std::to_string(++files_) + ".bmp");
        saveTo(file);
        if (HasFatalFailure()) return {};
        laid_[key.str()] = file;
        return read(file);
    }

    // Enters the mode as its own control does.
    void enterMode(int32_t mode) {
        switch (mode) {
            case screen::ToolTypeNone: screen().btnResetTapped(nullptr); break;
            case screen::ToolTypeOverlay: screen().btnOverlayToolTapped(nullptr); break;
            case screen::ToolTypeCrop: screen().btnCropToolTapped(nullptr); break;
            case screen::ToolTypeRotate: screen().btnRotateToolTapped(nullptr); break;
            case screen::ToolTypeBlend: screen().btnBlendToolTapped(nullptr); break;
            case screen::ToolTypeTextEditor: screen().btnTextToolTapped(nullptr); break;
            default:
                // The five modes of the menu are entered by its row, as the
                // user does: the row widens the settings column.
                if (mode >= 0 && mode < screen::kModeMenuRows && clickMenuRow(mode)) break;
                screen().setupRightSettingOptionWithSelectionIndex(mode);
                break;
        }
    }

    // The question and the picture a save would write, taken without a
    // file: the close button answered Cancel, or the window shown again.
    struct Look {
        bool asks = false;
        QImage picture;
    };
    Look look() {
        Look l;
        l.picture = sharedNow();
        clickClose();
        l.asks = questionShown();
        if (l.asks) {
            answerSaveChanges("Cancel");
        } else {
            window->makeKeyAndOrderFront();
            QTest::qWaitForWindowExposed(window.get());
        }
        waitUntilSettledFully();
        return l;
    }

    // Runs one seeded sequence; `probes`: with a run of single changes put
    // in at a place of its own draw.
    void runSequence(unsigned seed, bool probes) {
        const int shard = int(seed / 1000);
        ASSERT_NO_FATAL_FAILURE(freshScreen(shard));
        std::mt19937 rng(seed);
        const int length = 6 + int(rng() % 20);
        // Half the sequences save shortly before their end, so the few
        // actions after it each stand alone against a saved file.
        const int saveAt = rng() % 2 ? length - 2 - int(rng() % 3) : -1;
        const bool withNoOps = rng() % 3 == 0;
        int ending = int(rng() % unsigned(endings::kKinds));
        // A failing seed can be tried again through another way out.
        if (const char* forced = std::getenv("EDIT_SEQUENCES_ENDING")) ending = std::atoi(forced);
        std::vector<Action> done;
        std::set<int32_t> edited;        // modes with an edit since the last save or open
        bool globalBeforeSave = false;    // a crop, turn or text held by the last file
        bool globalSinceSave = false;
        int32_t savedMode = -1;
        std::string lastFile;
        std::string photo = photo_;
        bool nudgeNext = false;
        auto baseline = [&](const std::string& file) {
            lastFile = file;
            edited.clear();
            globalBeforeSave = !file.empty() && (globalBeforeSave || globalSinceSave);
            globalSinceSave = false;
            savedMode = file.empty() ? -1 : beneath(s().toolType);
        };
        // Drawn apart, so that the sequence's own draws stay as they were.
        std::mt19937 probeRng(seed + 0x5eedu);
        const int probeAt = probes ? int(probeRng() % unsigned(length)) : -1;
        auto performed = [&](Action x) {
            x.mode = s().toolType;
            done.push_back(x);
            perform(x);
            // The blend band is laid afresh at each entry: only the blend's
            // values are edits the mode keeps.
            const bool bandOnly = x.mode == screen::ToolTypeBlend && x.kind != Kind::BlendSlider;
            if (x.isEdit()) {
                if (isPanel(x.mode)) globalSinceSave = true;
                else if (keepsEdits(modeOf(x.mode)) && !bandOnly) edited.insert(modeOf(x.mode));
            }
        };
        // Twice a mode or panel entered and saved, then one change at a time,
        // each against the file saved just before it: when the close then asks
        // nothing, a save must write that file again. Each change is saved for the next.
        auto probeRun = [&] {
            for (int segment = 0; segment < 2; ++segment) {
                const int toMode = int(probeRng() % 10u);
                ASSERT_NO_FATAL_FAILURE(performed({toMode < 5 ? Kind::Menu : Kind::Tool, toMode % 5}));
                // What the changes act on is there before the save: a text
                // to restyle, a mask and a motion blur for the zoom centre.
                if (s().toolType == screen::ToolTypeTextEditor && !textShown())
                    ASSERT_NO_FATAL_FAILURE(performed({Kind::Text, int(probeRng() % 4u), 0, true}));
                if (s().toolType == screen::ToolTypeCustom) {
                    ASSERT_NO_FATAL_FAILURE(performed({Kind::Stroke, 0, 0.25}));
                    ASSERT_NO_FATAL_FAILURE(performed({Kind::ZoomCentre, 0, 0.5, true}));
                }
                ASSERT_NO_FATAL_FAILURE(performed({Kind::Save}));
                baseline(written_.back());
                const int changes = 5 + int(probeRng() % 4u);
                for (int k = 0; k < changes; ++k) {
                    const std::vector<Action> change = drawProbe(probeRng);
                    // Border's strokes write no pixel until Auto Focus runs,
                    // yet a stroke the canvas shows is the user's work.
                    const bool stroke = s().toolType == screen::ToolTypeEdge && !change.empty() &&
                                        change.front().kind == Kind::Stroke;
                    const QImage canvasBefore = stroke ? canvasShot() : QImage();
                    for (Action x : change) {
                        x.probe = true;
                        ASSERT_NO_FATAL_FAILURE(performed(x)) << trace(seed, done);
                    }
                    pool_.reset();
                    ASSERT_TRUE(waitUntilSettledFully()) << trace(seed, done);
                    const bool painted = stroke && canvasShot() != canvasBefore;
                    clickClose();
                    const bool asks = questionShown();
                    if (painted && !asks)
                        FAIL() << "closed without a question after a stroke the canvas shows" << trace(seed, done);
                    if (asks) {
                        answerSaveChanges("Cancel");
                    } else {
                        window->makeKeyAndOrderFront();
                        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
                    }
                    const QImage file = read(lastFile);
                    Action check{Kind::Save};
                    check.probe = true;
                    check.flag = asks;  // shown as "*" when the close asked
                    check.mode = s().toolType;
                    done.push_back(check);
                    const QImage now = saveNow("probe");
                    ASSERT_FALSE(now.isNull()) << "no picture" << trace(seed, done);
                    // Two saves of one state write the same pixels: a small
                    // text moved by a point is a few hundred of them.
                    if (!asks && !samePicture(now, file, 0))
                        FAIL() << "closed without a question after one change, yet a save writes another picture: "
                               << apart(now, file) << trace(seed, done);
                    baseline(written_.back());
                }
            }
        };
        for (int i = 0; i < length; ++i) {
            if (i == probeAt) ASSERT_NO_FATAL_FAILURE(probeRun());
            if (withNoOps && rng() % 4 == 0) {
                Action n = drawNoOp(rng);
                const int32_t before = s().toolType;
                n.mode = before;
                // A mode left and entered again lays its own parts afresh:
                // only a mode that keeps all it shows makes that trip a no-op.
                const bool trip = n.kind == Kind::Menu || n.kind == Kind::Tool;
                const bool keepsAll = before == screen::ToolTypeEdge || before == screen::ToolTypeCircular ||
                                      before == screen::ToolTypeHorizontal || before == screen::ToolTypeVertical;
                const bool tips = n.kind == Kind::Tips && !(before >= 0 && before < 5);
                if ((!trip || (keepsAll && n.a != before)) && !tips) {
                    done.push_back(n);
                    const Size sizeBefore = window->frame().size;
                    const Look was = look();
                    ASSERT_NO_FATAL_FAILURE(perform(n)) << trace(seed, done);
                    ASSERT_NO_FATAL_FAILURE(goBack(n, before, sizeBefore)) << trace(seed, done);
                    const Look is = look();
                    EXPECT_EQ(was.asks, is.asks) << "a no-op changed the question" << trace(seed, done);
                    EXPECT_TRUE(samePicture(was.picture, is.picture))
                        << "a no-op changed what a save writes: " << apart(was.picture, is.picture) << trace(seed, done);
                    if (HasFailure()) return;
                }
            }
            const Action x = i == saveAt ? Action{Kind::Save} : draw(rng, i == length - 1, nudgeNext);
            nudgeNext = false;
            const size_t filesBefore = written_.size();
            ASSERT_NO_FATAL_FAILURE(performed(x)) << trace(seed, done);
            if (x.kind == Kind::Save) {
                baseline(written_.back());
                // The user's next move is often a small change of what was just saved.
                nudgeNext = rng() % 2 == 0;
            }
            // Any photo opened, the same one too, is laid afresh.
            if (x.kind == Kind::OpenOther && openedAnew_) {
                photo = s().imageUrl;
                baseline({});
                openedAt(window->frame().size);
            } else if (x.kind == Kind::OpenOther && written_.size() > filesBefore) {
                baseline(written_.back());
            }
        }
        // EDIT_SEQUENCES_TRACE prints every sequence, to see what the draws reach.
        if (std::getenv("EDIT_SEQUENCES_TRACE")) std::fprintf(stderr, "TRACE %s\n", trace(seed, done).c_str());
        ASSERT_NO_FATAL_FAILURE(finish(seed, done, ending, photo, lastFile, edited, globalBeforeSave, savedMode));
    }

    // The mode beneath a panel: the last mode on screen that is no panel.
    int32_t beneath(int32_t toolType) const { return isPanel(toolType) ? beneath_ : modeOf(toolType); }
    void trackBeneath() {
        if (!isPanel(s().toolType)) beneath_ = modeOf(s().toolType);
    }

    // Leaves what a no-op entered the way the user came.
    void goBack(const Action& n, int32_t before, Size size) {
        if (n.kind == Kind::Resize) {
            ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        } else if (n.kind == Kind::Tool || n.kind == Kind::Menu) {
            waitUntilSettledFully();
            if (s().toolType != before) enterMode(modeOf(before));
        }
        ASSERT_TRUE(waitUntilSettledFully());
        trackBeneath();
        trackTrail(n.kind);
    }

    void finish(unsigned seed, const std::vector<Action>& done, int ending, const std::string& photo,
                const std::string& lastFile, const std::set<int32_t>& edited, bool globalBeforeSave, int32_t savedMode) {
        pool_.reset();
        ASSERT_TRUE(waitUntilSettledFully()) << trace(seed, done);
        const std::string two = path("two.png");
        if (!QFile::exists(QString::fromStdString(two)))
            ASSERT_TRUE(testing_support::markedImage(300, 200).save(QString::fromStdString(two)));
        const int32_t endMode = s().toolType;
        const int32_t beneathAtEnd = beneath(endMode);
        // A panel's share writes the photo beneath without the mode's
        // effect: the photo that goes is looked at by the way out that stays.
        if (ending == endings::kAnotherPhoto && isPanel(endMode)) ending = endings::kCloseButton;
        const Size size = window->frame().size;
        // The way out that leaves no photo to save from is looked at first.
        const QImage shared = ending == endings::kAnotherPhoto ? sharedNow() : QImage();
        int proceeded = 0;
        ASSERT_NO_FATAL_FAILURE(endBy(ending, two, proceeded)) << trace(seed, done);
        const std::string way = std::string("\n  the way out: ") + endings::nameOf(ending);
        if (questionShown()) {
            ++asked_;
            const bool cancel = seed % 2 == 0;
            answerSaveChanges(cancel ? "Cancel" : "Don't Save");
            if (cancel) {
                EXPECT_TRUE(window->isVisible()) << trace(seed, done) << way;
                EXPECT_EQ(s().imageUrl, photo) << trace(seed, done) << way;
                EXPECT_EQ(proceeded, 0) << trace(seed, done) << way;
            } else if (ending == endings::kAnotherPhoto) {
                EXPECT_TRUE(waitFor([&] { return s().imageUrl == two; })) << trace(seed, done) << way;
            } else {
                EXPECT_FALSE(window->isVisible()) << trace(seed, done) << way;
            }
            return;
        }
        ++silent_;
        switch (ending) {
            case endings::kQuit: ASSERT_EQ(proceeded, 1) << trace(seed, done) << way; break;
            case endings::kAnotherPhoto:
                ASSERT_TRUE(waitFor([&] { return s().imageUrl == two; })) << trace(seed, done) << way;
                break;
            default: ASSERT_FALSE(window->isVisible()) << trace(seed, done) << way; break;
        }
        // Silent: nothing may be lost. What a save writes now, in the mode
        // on screen (beneath a panel, the mode it shows) and in each mode
        // edited since the last file...
        std::vector<std::pair<int32_t, QImage>> now;
        const int32_t onScreen = beneathAtEnd;
        if (ending == endings::kAnotherPhoto) {
            now.push_back({onScreen, shared});
        } else {
            window->makeKeyAndOrderFront();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            // After a save, one from a panel writes the mode beneath it under
            // the panel's turns and crop, as it was laid when the panel opened.
            const bool fromPanel = isPanel(endMode) && !lastFile.empty();
            if (isPanel(endMode) && !fromPanel) enterMode(onScreen);
            now.push_back({onScreen, saveNow("now")});
            if (fromPanel) {
                // Shown again, the mode lays its picture afresh under them:
                // unless the screen then asks, a save must still write the file.
                enterMode(onScreen);
                if (!waitUntilSettledFully()) FAIL() << "the mode did not settle" << trace(seed, done);
                if (!screen().hasUnsavedChanges()) now.push_back({onScreen, saveNow("now")});
            }
            for (int32_t mode : edited) {
                if (mode == onScreen) continue;
                enterMode(mode);
                now.push_back({mode, saveNow("now")});
            }
        }
        // ...against the last file the sequence wrote, read back; or, for a
        // photo with no file, a mode other than the one saved or one that
        // lays its own parts, what a fresh open of the photo writes in it.
        const QImage file = lastFile.empty() ? QImage() : read(lastFile);
        for (const auto& [mode, picture] : now) {
            ASSERT_FALSE(picture.isNull()) << "no picture in mode " << mode << trace(seed, done) << way;
            // A share writes the file's picture up to a level or two here and there.
            if (!file.isNull() && samePicture(picture, file, 0, 2)) continue;
            const bool laysOwn = mode == screen::ToolTypeOverlay || mode == screen::ToolTypeAutoRect ||
                                 mode == screen::ToolTypeFace;
            QImage laid;
            if (file.isNull() || mode != savedMode || laysOwn) {
                laid = laidFor(photo, mode, size, mode != modeOf(endMode));
                if (samePicture(picture, laid)) continue;
                // Over a crop, turn or text the file holds, no file shows
                // another mode than the saved one.
                if (globalBeforeSave && mode != savedMode) {
                    ++unshown_;
                    continue;
                }
            }
            ADD_FAILURE() << "closed without a question, yet a save in mode " << mode << " writes another picture: "
                          << (file.isNull() ? std::string("no file") : "against the last file " + apart(picture, file))
                          << (laid.isNull() ? std::string() : "; against the photo as laid " + apart(picture, laid))
                          << trace(seed, done) << way;
            return;
        }
    }

    static std::string trace(unsigned seed, const std::vector<Action>& done) {
        std::ostringstream out;
        out << "\n  seed " << seed << ":";
        for (const Action& x : done) out << " " << x.describe();
        return out.str();
    }

    std::unique_ptr<testing_support::PoolBlocker> pool_;
    std::string photo_, other_;
    Size startSize_{1220, 700};
    std::vector<std::string> written_;
    std::map<std::string, std::string> laid_;
    bool openedAnew_ = false;
    Size openSize_{1220, 700};
    std::map<int32_t, std::vector<Step>> trail_;
    int32_t lastSeen_ = screen::ToolTypeNone;
    int32_t beneath_ = screen::ToolTypeNone;
    int files_ = 0, asked_ = 0, silent_ = 0, unshown_ = 0;
    QElapsedTimer clock_;
};


// Seeds kept as rows of their own: the drawn shards leave them to the rows.
// 3001, 24001, 25001 and 32003: a photo opened with a mode on laid its
// shapes on a preview the mode's wider settings column then narrowed.
// 8001: a crop saved from the crop panel over the overlay came out a pixel
// off; it passes since the same change, its cause not traced apart.
// 39003: the text panel, opened and left, reset the twist of the mode beneath.
// 18001: a resize and back moved the overlay's record by the view's rounding.
// 7001: a save from the rotate panel after a quarter turn counted as saving
// the mode, which its return lays afresh under the turn.
const int kKeptSeeds[] = {3010, 7005, 21006, 28006, 11003, 3001, 8001, 24001, 25001, 32003, 39003, 18001, 7001};
// Found by the runs of single changes, and kept with them.
// 3002: an overlay slider moved before a look at a panel was in no
// comparison while the panel showed.
// 14001: a photo opened in the overlay took the last photo's design as laid.
// 20001: a mode left and shown again had lost its motion blur.
// 22003: a save taken while the overlay still drew its last change.
const int kKeptProbedSeeds[] = {3002, 14001, 20001, 22003, 28002};

template <size_t N>
bool isIn(const int (&seeds)[N], int seed) {
    return std::find(std::begin(seeds), std::end(seeds), seed) != std::end(seeds);
}
bool isKept(int seed) { return isIn(kKeptSeeds, seed) || isIn(kKeptProbedSeeds, seed); }

TEST_P(EditSequences, NothingIsLostWithoutTheQuestion) {
    const int shard = GetParam();
    // EDIT_SEQUENCES_SEED=N runs seed N alone, in its own shard.
    if (const char* one = std::getenv("EDIT_SEQUENCES_SEED")) {
        const unsigned seed = unsigned(std::atoi(one));
        if (int(seed / 1000) != shard) GTEST_SKIP() << "seed " << seed << " is of another shard";
        runSequence(seed, true);
        return;
    }
    for (int i = 0; i < kSequencesPerShard; ++i) {
        const unsigned seed = unsigned(shard * 1000 + i + 1);
        if (isKept(int(seed))) continue;
        runSequence(seed, true);
        if (HasFailure()) return;
    }
    std::printf("shard %d: %d asked, %d closed silently and held, %d of them past what files can show\n", shard,
                asked_, silent_, unshown_);
}

INSTANTIATE_TEST_SUITE_P(Shards, EditSequences, ::testing::Range(0, kShards));

// Seeds that once failed, kept as rows of their own; skipped when only the
// drawn sequences are to run.
class FixedEditSequences : public EditSequences {};

TEST_P(FixedEditSequences, NothingIsLostWithoutTheQuestion) {
    if (std::getenv("EDIT_SEQUENCES_DRAWN_ONLY")) GTEST_SKIP() << "only the drawn sequences";
    runSequence(unsigned(GetParam()), isIn(kKeptProbedSeeds, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Seeds, FixedEditSequences, ::testing::ValuesIn(kKeptSeeds));
INSTANTIATE_TEST_SUITE_P(ProbedSeeds, FixedEditSequences, ::testing::ValuesIn(kKeptProbedSeeds));

// The comparison of files sees a one-point move of a shape's handle, and
// not a resize of the window and back.
TEST_F(EditSequences, TheComparisonSeesOnePointAndNotAResizeAndBack) {
    if (std::getenv("EDIT_SEQUENCES_DRAWN_ONLY")) GTEST_SKIP() << "only the drawn sequences";
    ASSERT_NO_FATAL_FAILURE(freshScreen(0, false));
    enterMode(screen::ToolTypeCircular);
    ASSERT_TRUE(waitUntilSettledFully());
    moveSlider(o().sliderBlurAmount, 90);
    ASSERT_TRUE(waitUntilSettledFully());
    const QImage first = saveNow("first");
    ASSERT_FALSE(first.isNull());
    ASSERT_NO_FATAL_FAILURE(resizeTo(fullScreen()));
    ASSERT_NO_FATAL_FAILURE(resizeTo(Size(1220, 700)));
    ASSERT_TRUE(waitUntilSettledFully());
    const QImage again = saveNow("again");
    EXPECT_TRUE(samePicture(first, again)) << apart(first, again);
    const Rect ovalBefore = o().touchDrawView->getOvalRect();
    ASSERT_NO_FATAL_FAILURE(dragHandle(0, 1, 0));
    ASSERT_TRUE(waitUntilSettledFully());
    ASSERT_NE(o().touchDrawView->getOvalRect(), ovalBefore) << "the handle did not move the oval";
    const QImage nudged = saveNow("nudged");
    EXPECT_FALSE(samePicture(first, nudged)) << apart(first, nudged);
}

// A band laid again on a short preview is fitted to it; back on the
// wider one it lies where the user had it, and the file and the question
// say so.
TEST_F(EditSequences, ABandFittedToAShortPreviewComesBackWhereItWas) {
    if (std::getenv("EDIT_SEQUENCES_DRAWN_ONLY")) GTEST_SKIP() << "only the drawn sequences";
    ASSERT_NO_FATAL_FAILURE(freshScreen(31, false));  // a panorama, full screen
    enterMode(screen::ToolTypeHorizontal);
    ASSERT_TRUE(waitUntilSettledFully());
    const QImage first = saveNow("first");
    ASSERT_FALSE(first.isNull());
    const Size full = window->frame().size;
    ASSERT_NO_FATAL_FAILURE(resizeTo(Size(1060, 640)));
    ASSERT_TRUE(waitUntilSettledFully());  // the band laid there has reported itself
    ASSERT_NO_FATAL_FAILURE(resizeTo(full));
    ASSERT_TRUE(waitUntilSettledFully());
    EXPECT_FALSE(screen().hasUnsavedChanges());
    const QImage again = saveNow("again");
    EXPECT_TRUE(samePicture(first, again)) << apart(first, again);
}

// Another photo opened while a panel shows over a mode: the mode shows it
// in its own settings, as a fresh open does, not in the last photo's.
TEST_F(EditSequences, APhotoOpenedOverAPanelStartsFromTheModesOwnSettings) {
    if (std::getenv("EDIT_SEQUENCES_DRAWN_ONLY")) GTEST_SKIP() << "only the drawn sequences";
    ASSERT_NO_FATAL_FAILURE(freshScreen(0, false));
    enterMode(screen::ToolTypeVertical);
    ASSERT_TRUE(waitUntilSettledFully());
    const double laid = o().sliderWarmth->doubleValue();
    moveSlider(o().sliderWarmth, laid + 40);
    ASSERT_TRUE(waitUntilSettledFully());
    enterMode(screen::ToolTypeCrop);
    ASSERT_TRUE(waitUntilSettledFully());
    drop(other_);
    if (questionShown()) answerSaveChanges("Don't Save");
    ASSERT_TRUE(waitFor([&] { return s().imageUrl == other_; }));
    ASSERT_TRUE(waitUntilSettledFully());
    enterMode(screen::ToolTypeVertical);
    ASSERT_TRUE(waitUntilSettledFully());
    EXPECT_EQ(o().sliderWarmth->doubleValue(), laid);
    const QImage now = saveNow("now");
    const QImage fresh = laidFor(other_, screen::ToolTypeVertical, window->frame().size, true);
    EXPECT_TRUE(samePicture(now, fresh)) << apart(now, fresh);
}

// A save over a panel opened while its mode was still being laid writes a
// picture whose edits the screen cannot tell: a text deleted after it is an
// edit no file holds.
TEST_F(EditSequences, ATextDeletedAfterASaveOverAModeStillLaidIsAskedAbout) {
    if (std::getenv("EDIT_SEQUENCES_DRAWN_ONLY")) GTEST_SKIP() << "only the drawn sequences";
    ASSERT_NO_FATAL_FAILURE(freshScreen(0, false));
    ASSERT_TRUE(clickMenuRow(1));
    ASSERT_NO_FATAL_FAILURE(perform({Kind::Tool, 3}));
    ASSERT_EQ(s().toolType, screen::ToolTypeTextEditor);
    ASSERT_NO_FATAL_FAILURE(perform({Kind::Text, 3, 0, true}));
    ASSERT_TRUE(waitUntilSettledFully());
    ASSERT_NO_FATAL_FAILURE(saveTo(nextFile()));
    const QImage file = read(written_.back());
    o().textWatermarkView->btnDeleteKeyTapped();
    ASSERT_TRUE(waitUntilSettledFully());
    clickClose();
    const bool asks = questionShown();
    if (asks) answerSaveChanges("Cancel");
    else window->makeKeyAndOrderFront();
    // The delete took the text off what a save writes.
    const QImage now = saveNow("now");
    ASSERT_FALSE(samePicture(now, file, 0));
    EXPECT_TRUE(asks) << "closed without a question over a deleted text the file holds";
}

}  // namespace
}  // namespace screen_tests::sequences
