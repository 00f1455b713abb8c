// Seeded sequences of user actions on the real screen, each ending in the
// close button. The rule held: when the close asks nothing, nothing would
// be lost. The oracle reads no flag of the screen's: it compares what a save
// writes now (and in each mode the user could go back to) with what the
// same photo gives when only the program lays it: the actions up to the last
// save or opened photo replayed on a fresh screen, then only the actions
// after it that are no edit (mode entries, resizes, resets). A failure
// prints its seed and its actions; a failing seed becomes a fixed row.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ApplicationState.h"
#include "platform/ui/NotificationCenter.h"
#include "screen/ShellNotifications.h"
#include "tests/screen/SavingFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PoolBlocker.h"
#include "tools/ImageWatermarkView.h"
#include "tools/TopBottomBlendView.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;

enum class Kind {
    // No edit: what they do to a photo as laid is laid again.
    Menu,      // a mode row of the menu, clicked
    Tool,      // a tool of the top bar, clicked (0 crop, 1 rotate, 2 shape, 3 text, 4 blend)
    Resize,    // the window to one of three sizes
    ResetAll,  // "Reset all"
    Reset,     // the mode's own Reset
    // Edits.
    Slider,       // a background or in-focus slider moved
    Typed,        // a value typed into a slider's field (applied or left waiting)
    Stroke,       // a ring painted on the canvas
    AutoFocus,    // Auto Focus pressed (held on the pool, or left to finish)
    Drag,         // the oval's or the band's body dragged
    CropApply,    // the crop frame applied
    Turn,         // a quarter turn or a flip
    Text,         // text typed into the box (applied or left being typed)
    OverlaySize,  // the overlay shape's size slider
    BlendSlider,  // a blend slider
    // What the last photo state is compared with.
    Save,
    OpenOther,  // another photo dropped; the question answered
};

struct Action {
    Kind kind;
    int a = 0;       // which: row, tool, size, slider, answer...
    double b = 0;    // how much
    bool flag = false;
    std::string describe() const {
        static const char* names[] = {"menu",   "tool", "resize", "reset-all",   "reset",        "slider",
                                      "typed",  "stroke", "auto-focus", "drag", "crop-apply", "turn",
                                      "text",   "overlay-size", "blend-slider", "save", "open-other"};
        std::ostringstream out;
        out << names[int(kind)] << "(" << a << ", " << b << (flag ? ", held/waiting" : "") << ")";
        return out.str();
    }
    bool isEdit() const { return kind >= Kind::Slider && kind <= Kind::BlendSlider; }
    bool isBaseline() const { return kind == Kind::Save || kind == Kind::OpenOther; }
};

constexpr double kSizes[][2] = {{1220, 700}, {1060, 640}, {1320, 760}};
// Background and in-focus sliders with a value far from every default.
Slider* MainScreenOutletsSlider(const screen::MainScreenOutlets& o, int which) {
    Slider* sliders[] = {o.sliderBlurAmount, o.sliderSaturation, o.sliderContrast, o.sliderVignette,
                         o.sliderInFocusBrightness, o.sliderHighlights};
    return sliders[which % 6];
}
TextField* MainScreenOutletsField(const screen::MainScreenOutlets& o, int which) {
    TextField* fields[] = {o.txtBlurAmount, o.txtSaturation, o.txtContrast, o.txtVignette, o.txtInFocusBrightness,
                           o.txtHighlights};
    return fields[which % 6];
}

class EditSequences : public Saving, public ::testing::WithParamInterface<int> {
protected:
    static constexpr int kSequencesPerShard = 6;
    static constexpr int kDoubleClick = 80;  // ms

    void TearDown() override {
        pool_.reset();
        Saving::TearDown();
    }

    // A fresh screen and window, the photo open in them.
    void freshScreen() {
        pool_.reset();
        EditingScreen::TearDown();
        EditingScreen::SetUp();
        screen().setOutputOpener([](const std::string&) {});
        // Presses of separate actions are never taken for a double click.
        QApplication::setDoubleClickInterval(kDoubleClick);
        if (photo_.empty()) {
            photo_ = path("photo.png");
            ASSERT_TRUE(testing_support::discImage(240, 160, 50).save(QString::fromStdString(photo_)));
            other_ = path("other.png");
            ASSERT_TRUE(testing_support::markedImage(200, 150).save(QString::fromStdString(other_)));
        }
        drop(photo_);
        ASSERT_EQ(s().imageUrl, photo_);
        ASSERT_TRUE(waitUntilSettledFully());
    }

    bool settledFully() {
        const int32_t mode = s().toolType;
        // A shape's mask is made once its tool has reported it, 0.05 s after it was laid.
        const bool shape = mode == screen::ToolTypeCircular || mode == screen::ToolTypeHorizontal ||
                           mode == screen::ToolTypeVertical;
        if (shape && !s().maskImage) return false;
        if (mode == screen::ToolTypeOverlay && !s().overlayImage) return false;
        return !screen().renderRequests().isBusy() && !screen().maskRequests().isBusy() &&
               !screen().blendRequests().isBusy() && !screen().autoFocusRequests().isBusy() &&
               !screen().modeStepsPending() && !screen().shapeSettlePending() && !s().isRunningAlgorithm &&
               !screen().isExporting();
    }
    bool waitUntilSettledFully() {
        QTest::qWait(80);  // past a new shape's first report, usually
        return waitFor([&] { return settledFully(); });
    }
    // Presses spaced past the double-click interval.
    void spacePress() {
        const qint64 since = clock_.isValid() ? clock_.elapsed() : 1 << 30;
        const int wait = kDoubleClick + 20 - int(since);
        if (wait > 0) QTest::qWait(wait);
        clock_.start();
    }
    void answerAnyAlert() { dismissAlerts(); }
    // The window to the size, and the two notices of a resize and its end
    // once the screen has the new size: a replay resizes at the same moment.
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

    // ---- The actions

    // Picks an action that can be done in the screen's current mode. Only
    // the last one leaves a typed value or an Auto Focus waiting, so a replay
    // of the others does what they did.
    Action draw(std::mt19937& rng, bool final) {
        const int32_t mode = s().toolType;
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
        // Weighted by repetition: mostly edits, with the roads between them.
        std::vector<Action> choices = {{Kind::Menu, pick(5)},      {Kind::Menu, pick(5)}, {Kind::Tool, pick(5)},
                                       {Kind::Resize, pick(3)},    {Kind::ResetAll},      {Kind::Save},
                                       {Kind::OpenOther, pick(3), real(0, 1)}};
        const bool slides = (mode >= 0 && mode <= 4) || mode == screen::ToolTypeCustomErase ||
                            mode == screen::ToolTypeOverlay;
        if (slides) {
            for (int i = 0; i < 4; ++i) choices.push_back({Kind::Slider, pick(6), real(0.05, 0.95)});
            choices.push_back({Kind::Typed, pick(6), real(0.05, 0.95), final && pick(2) == 0});
            choices.push_back({Kind::Reset});
        }
        switch (mode) {
            case screen::ToolTypeEdge:
                for (int i = 0; i < 3; ++i) choices.push_back({Kind::Stroke, 0, real(0.12, 0.3)});
                for (int i = 0; i < 2; ++i) choices.push_back({Kind::AutoFocus, 0, 0, final && pick(2) == 0});
                break;
            case screen::ToolTypeCustom:
            case screen::ToolTypeCustomErase:
                for (int i = 0; i < 4; ++i) choices.push_back({Kind::Stroke, 0, real(0.08, 0.3)});
                break;
            case screen::ToolTypeCircular:
            case screen::ToolTypeHorizontal:
            case screen::ToolTypeVertical:
                for (int i = 0; i < 4; ++i) choices.push_back({Kind::Drag, pick(4), real(0.15, 0.3)});
                break;
            case screen::ToolTypeCrop:
                for (int i = 0; i < 4; ++i) choices.push_back({Kind::CropApply});
                break;
            case screen::ToolTypeRotate:
                for (int i = 0; i < 5; ++i) choices.push_back({Kind::Turn, pick(4)});
                choices.push_back({Kind::Reset});
                break;
            case screen::ToolTypeTextEditor:
                for (int i = 0; i < 4; ++i) choices.push_back({Kind::Text, pick(3), 0, pick(2) == 0});
                break;
            case screen::ToolTypeOverlay:
                for (int i = 0; i < 3; ++i) choices.push_back({Kind::OverlaySize, 0, real(20, 80)});
                break;
            case screen::ToolTypeBlend:
                for (int i = 0; i < 5; ++i) choices.push_back({Kind::BlendSlider, pick(8), real(-80, 80)});
                break;
            default: break;
        }
        return choices[size_t(pick(int(choices.size())))];
    }

    // Does the action as the user would; the skeleton replay does the same
    // with `replay`, where a held pool is let go at once.
    void perform(const Action& x, bool replay) {
        answerAnyAlert();
        const screen::MainScreenOutlets& c = o();
        switch (x.kind) {
            case Kind::Menu: {
                ASSERT_TRUE(waitFor([&] { return !s().isEffectApplying; }));
                View* cell = c.tblMenuItems->viewAtRow(x.a);
                ASSERT_NE(cell, nullptr);
                spacePress();
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                                  cell->mapTo(window.get(), QPoint(20, cell->height() / 2)));
                break;
            }
            case Kind::Tool: {
                static const char* titles[] = {"Crop", "Rotate", "Shape", "Text", "Blend"};
                // The bar refuses a tool while a render runs; the user tries again.
                ASSERT_TRUE(waitFor([&] { return !s().isRunningAlgorithm; }));
                clickButtonIn(c.vwTopContainer, titles[x.a]);
                break;
            }
            case Kind::Resize: resizeTo(Size(kSizes[x.a][0], kSizes[x.a][1])); break;
            case Kind::ResetAll: clickOwnButton(c.vwSettingOptions, "Reset all"); break;
            case Kind::Reset:
                // The reset's own lock lets go a second after the last one.
                ASSERT_TRUE(waitFor([&] { return !s().isRunningAlgorithm && !s().disableResetCurrentFilter; }));
                screen().btnResetCurrentEffectTapped(nullptr);
                break;
            case Kind::Slider: {
                Slider* slider = MainScreenOutletsSlider(c, x.a);
                moveSlider(slider, slider->minValue() + x.b * (slider->maxValue() - slider->minValue()));
                break;
            }
            case Kind::Typed: {
                Slider* slider = MainScreenOutletsSlider(c, x.a);
                QLineEdit* editor = MainScreenOutletsField(c, x.a)->findChild<QLineEdit*>();
                ASSERT_NE(editor, nullptr);
                editor->clear();
                const double value = slider->minValue() + x.b * (slider->maxValue() - slider->minValue());
                QTest::keyClicks(editor, QString::number(std::lround(value)));
                if (!x.flag) {
                    // Its apply, half a second after the last key.
                    ASSERT_TRUE(waitFor([&] { return !screen().typedValuePending(); }));
                }
                break;
            }
            case Kind::Stroke: {
                spacePress();
                c.paintView->setHidden(false);
                if (c.paintControl) c.paintControl->setLineWidth(14);
                paintCircleOnCanvas(x.b);
                break;
            }
            case Kind::AutoFocus:
                if (!s().isAutoFindEgesDrawed) break;
                if (x.flag && !replay) pool_ = std::make_unique<testing_support::PoolBlocker>();
                QTest::mouseClick(c.btnAutoFocus, Qt::LeftButton);
                if (replay) {
                    ASSERT_TRUE(waitUntilSettledFully());
                }
                break;
            case Kind::Drag: {
                tools::TouchDrawView* host = c.touchDrawView;
                Rect shape;
                if (host->oval())
                    shape = host->getOvalRect();
                else if (host->lineRectvw())
                    shape = host->getLineRectInnerRect();
                else
                    break;
                const Size size = host->frame().size;
                Point from = shape.center();
                from.x = std::clamp(from.x, 5.0, size.width - 5);
                from.y = std::clamp(from.y, 5.0, size.height - 5);
                const double d = x.b * std::min(size.width, size.height);
                const Point to(from.x + (x.a == 0 ? d : x.a == 1 ? -d : 0), from.y + (x.a == 2 ? d : x.a == 3 ? -d : 0));
                auto at = [&](Point p) {
                    return host->mapTo(window.get(), QPoint(int(std::lround(p.x)), int(std::lround(host->height() - p.y))));
                };
                spacePress();
                host->setHidden(false);
                QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at(from));
                for (int i = 1; i <= 6; ++i)
                    QTest::mouseMove(window->windowHandle(),
                                     at(Point(from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6)));
                QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at(to));
                break;
            }
            case Kind::CropApply: screen().btnApplyCropImageTapped(nullptr); break;
            case Kind::Turn: {
                Button* flips[] = {c.btnFlipH, c.btnFlipV};
                if (x.a < 2) {
                    QTest::mouseClick(flips[x.a], Qt::LeftButton, {},
                                      QPoint(flips[x.a]->width() / 2, flips[x.a]->height() / 2));
                } else if (x.a == 2) {
                    screen().btnRotateLeftTapped(nullptr);
                } else {
                    screen().btnRotateRightTapped(nullptr);
                }
                break;
            }
            case Kind::Text: {
                tools::TextWatermarkView* tool = c.textWatermarkView;
                if (!tool->waterMarkObj()) tool->btnAddTextWatermarkTapped(nullptr);
                static const char* words[] = {"HELLO", "Big red words", "MARK"};
                tool->enableTextEvents();
                auto* editor = tool->textField()->findChild<QPlainTextEdit*>();
                ASSERT_NE(editor, nullptr);
                ASSERT_TRUE(waitFor([&] { return tool->textField()->hasKeyboardFocus(); }));
                QTest::keyClicks(editor, words[x.a]);
                if (x.flag) tool->btnApplyTextWatermarkTapped(nullptr);
                break;
            }
            case Kind::OverlaySize: {
                tools::ImageWatermarkView* tool = c.imageWatermarkView;
                tool->sliderSizeImage()->setDoubleValue(x.b);
                tool->tryToPerform("handleSliderSize:", tool->sliderSizeImage());
                break;
            }
            case Kind::BlendSlider: {
                tools::TopBottomBlendView* panel = c.vwTopBottomBlend;
                panel->slider(x.a)->setDoubleValue(x.b);
                panel->tryToPerform("handleSliderSettongRegion:", panel->slider(x.a));
                break;
            }
            case Kind::Save: {
                pool_.reset();
                ASSERT_TRUE(waitUntilSettledFully());
                clickSave();
                confirmSavePanel(path("saved-" + std::to_string(++files_) + ".png"));
                break;
            }
            case Kind::OpenOther: {
                pool_.reset();
                ASSERT_TRUE(waitUntilSettledFully());
                drop(x.a == 2 ? photo_ : other_);
                if (!o().windowSaveChanges->isVisible()) break;
                // Save, Don't Save or Cancel, by the action's own draw.
                if (x.b < 0.4) {
                    answerSaveChanges("Don't Save");
                } else if (x.b < 0.7) {
                    answerSaveChanges("Save");
                    confirmSavePanel(path("saved-" + std::to_string(++files_) + ".png"));
                } else {
                    answerSaveChanges("Cancel");
                }
                break;
            }
        }
        QApplication::processEvents();
        answerAnyAlert();
    }

    // What a save writes now, in the mode on screen: the share's render,
    // which is the save's without the file; empty when none is made.
    QImage savedNow() {
        pool_.reset();
        if (!waitUntilSettledFully()) return {};
        answerAnyAlert();
        if (SharingServicePicker* old = SharingServicePicker::shownPicker()) old->menu()->hide();
        if (!waitFor([] { return SharingServicePicker::shownPicker() == nullptr; })) return {};
        screen().btnSocialShareImageTapped(nullptr);
        if (!waitFor([] { return SharingServicePicker::shownPicker() != nullptr; })) return {};
        const QImage shot = SharingServicePicker::shownPicker()->image();
        SharingServicePicker::shownPicker()->menu()->hide();
        QApplication::processEvents();
        return shot;
    }
    // What a save writes in the current mode and in each mode the user
    // edited and could go back to and find kept edits in (a menu mode, the
    // blend).
    std::vector<QImage> probes(const std::set<int32_t>& edited) {
        std::vector<QImage> shots = {savedNow()};
        for (int32_t mode : edited) {
            if (mode == screen::ToolTypeBlend)
                screen().btnBlendToolTapped(nullptr);
            else
                screen().setupRightSettingOptionWithSelectionIndex(mode);
            shots.push_back(savedNow());
        }
        return shots;
    }
    // The mode whose kept parts an edit made there lands in, if it keeps any.
    static std::optional<int32_t> keeperOf(int32_t mode) {
        if (mode == screen::ToolTypeCustomErase) return screen::ToolTypeCustom;
        if ((mode >= 0 && mode < 5) || mode == screen::ToolTypeBlend) return mode;
        return std::nullopt;
    }

    // Runs one seeded sequence; true when it holds the rule.
    void runSequence(unsigned seed) {
        ASSERT_NO_FATAL_FAILURE(freshScreen());
        std::mt19937 rng(seed);
        const int length = 5 + int(rng() % 26);
        // Half the sequences save shortly before their end, so the few
        // actions after it each stand alone against a saved state.
        const int saveAt = rng() % 2 ? length - 2 - int(rng() % 3) : -1;
        std::vector<Action> done;
        std::set<int32_t> edited;
        for (int i = 0; i < length; ++i) {
            const Action x = i == saveAt ? Action{Kind::Save} : draw(rng, i == length - 1);
            done.push_back(x);
            if (x.isEdit())
                if (const auto keeper = keeperOf(s().toolType)) edited.insert(*keeper);
            ASSERT_NO_FATAL_FAILURE(perform(x, false)) << trace(seed, done);
        }
        // The way out.
        ASSERT_NO_FATAL_FAILURE(clickClose()) << trace(seed, done);
        if (o().windowSaveChanges->isVisible()) {
            answerSaveChanges("Cancel");
            ++asked_;
            return;
        }
        ++silent_;

        ASSERT_FALSE(window->isVisible()) << trace(seed, done);
        // Silent: nothing may be lost. What a save gives now, in each mode...
        window->makeKeyAndOrderFront();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const int32_t endMode = s().toolType;
        const std::vector<QImage> now = probes(edited);
        const std::string nowState = describe(screen().currentEditState());
        // ...against the photo as only the program lays it: the actions up
        // to the last save or opened photo, then those after it that are no
        // edit; or, where one of those undid something a later edit did again
        // (entering the crop undoes the applied crop), the state of that save.
        size_t last = 0;
        for (size_t i = 0; i < done.size(); ++i)
            if (done[i].isBaseline()) last = i + 1;
        const auto replayed = [&](bool neutralAfter) -> std::vector<QImage> {
            freshScreen();
            for (size_t i = 0; i < done.size(); ++i) {
                const Action& x = done[i];
                if (i >= last && (!neutralAfter || x.isEdit() || x.isBaseline())) continue;
                perform(x, true);
            }
            // The skeleton ends where the sequence did; the save's state
            // shows as it was saved, in its own mode.
            if (neutralAfter && s().toolType != endMode) {
                waitUntilSettledFully();
                enterMode(endMode);
            }
            return probes(edited);
        };
        std::vector<std::string> where = {"in the mode on screen"};
        for (int32_t mode : edited) where.push_back("in mode " + std::to_string(mode));
        auto mismatch = [&](const std::vector<QImage>& reference) -> std::string {
            for (size_t i = 0; i < now.size(); ++i) {
                if (now[i].isNull() || reference[i].isNull()) return where[i] + ": no render";
                const double d = meanDifference(now[i], reference[i]);
                if (d >= 1.0) return where[i] + ": " + std::to_string(d) + " levels apart";
            }
            return {};
        };
        const std::string fromLaid = mismatch(replayed(true));
        ASSERT_FALSE(HasFatalFailure()) << "replaying " << trace(seed, done);
        if (fromLaid.empty()) return;
        const std::string laidState = describe(screen().currentEditState());
        const std::string fromSave = mismatch(replayed(false));
        ASSERT_FALSE(HasFatalFailure()) << "replaying " << trace(seed, done);
        EXPECT_TRUE(fromSave.empty()) << "closed without a question, yet a save differs from the photo as laid ("
                                      << fromLaid << ") and from its last saved state (" << fromSave << ")"
                                      << trace(seed, done) << "\n  after the probes, the screen's state: "
                                      << nowState << "\n  the replay's: " << laidState;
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
            default: screen().setupRightSettingOptionWithSelectionIndex(mode); break;
        }
    }

    // For the failure message only: what the two screens held.
    static std::string describe(const screen::EditState& e) {
        std::ostringstream out;
        auto rect = [&](const Rect& r) { out << "(" << r.x() << " " << r.y() << " " << r.width() << " " << r.height() << ")"; };
        for (const auto& m : e.modeSettings)
            out << "[" << m.blurAmount.floatValue() << " " << m.saturationAmount.floatValue() << " "
                << m.contrastAmount.floatValue() << " " << m.vignetteAmount.floatValue() << " "
                << m.inFocusBrightness.floatValue() << " " << m.highlightsAmount.floatValue() << "]";
        out << " oval";
        rect(e.ovalRect);
        out << " h";
        rect(e.hLineRectOuter);
        out << " v";
        rect(e.vLineRectOuter);
        out << " strokes " << e.edgeStrokes.size() << "/" << e.customStrokes.size() << " af " << e.autoFocus
            << " crop " << bool(e.crop) << " turn " << e.rotate.angle << "/" << e.rotate.isFlipH << e.rotate.isFlipV
            << " texts " << e.watermarks.size() << " mode " << e.current.mode;
        return out.str();
    }

    static std::string trace(unsigned seed, const std::vector<Action>& done) {
        std::ostringstream out;
        out << "\n  seed " << seed << ":";
        for (const Action& x : done) out << " " << x.describe();
        return out.str();
    }

    std::unique_ptr<testing_support::PoolBlocker> pool_;
    std::string photo_, other_;
    int files_ = 0, asked_ = 0, silent_ = 0;
    QElapsedTimer clock_;

};

TEST_P(EditSequences, NothingIsLostWithoutTheQuestion) {
    const int shard = GetParam();
    for (int i = 0; i < kSequencesPerShard; ++i) {
        const unsigned seed = unsigned(shard * 1000 + i + 1);
        runSequence(seed);
        if (HasFailure()) return;
    }
    std::printf("shard %d: %d asked, %d closed silently and held\n", shard, asked_, silent_);

}

INSTANTIATE_TEST_SUITE_P(Shards, EditSequences, ::testing::Range(0, 40));

// Seeds that once failed, kept as rows of their own.
class FixedEditSequences : public EditSequences {};

TEST_P(FixedEditSequences, NothingIsLostWithoutTheQuestion) { runSequence(unsigned(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Seeds, FixedEditSequences, ::testing::Values(3010, 7005, 21006, 28006));

}  // namespace
}  // namespace screen_tests
