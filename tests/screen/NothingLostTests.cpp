// Every way out (the close button, File > Close, Quit, the window manager's
// close, another photo) asks exactly when an edit is in no file: the last
// save's file is what is compared, a panel opened to look changes nothing,
// and what the program lays for a mode never takes in a value the user set.

#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>
#include <tuple>

#include "platform/ui/SavePanel.h"
#include "screen/ShellNotifications.h"
#include "tests/screen/Endings.h"
#include "tests/screen/SavingFixture.h"
#include "tools/TextWatermarkView.h"
#include "tools/TopBottomBlendView.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;
using C = screen::MainScreenViewController;

class LostRoads;

struct Road {
    const char* name;
    std::function<void(LostRoads&)> edit;
    bool asks;  // an edit is in no file
};

struct Ending {
    const char* name;
    int kind;
};
using namespace endings;

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class LostRoads : public WithEndings {
public:
    using Saving::o;
    using Saving::s;
    using Saving::screen;
    using Saving::waitFor;
    using Saving::waitUntilSettled;
    using EditingScreen::paintCircleOnCanvas;

    void enter(int32_t mode) {
        screen().setupRightSettingOptionWithSelectionIndex(mode);
        ASSERT_TRUE(waitUntilSettled());
    }
    void slide(Slider* slider, double value) {
        moveSlider(slider, value);
        ASSERT_TRUE(waitUntilSettled());
    }
    // Saved to a file; `holdsAll`: every edit is in it.
    void save(const char* name, bool holdsAll = true) {
        ASSERT_TRUE(waitUntilSettled());
        clickSave();
        confirmSavePanel(path(name));
        ASSERT_TRUE(waitUntilSettled());
        ASSERT_EQ(shownAlert(), nullptr) << alertText();
        ASSERT_EQ(screen().isChangesMade(), !holdsAll);
    }
    void tool(void (C::*tapped)(Object*), int32_t mode) {
        (screen().*tapped)(nullptr);
        ASSERT_EQ(s().toolType, mode);
        ASSERT_TRUE(waitUntilSettled());
    }
    void applyCrop() {
        screen().btnApplyCropImageTapped(nullptr);
        ASSERT_TRUE(s().isCroppApplied);
        ASSERT_TRUE(waitUntilSettled());
    }
    void cropAppliedAndSaved() {
        ASSERT_NO_FATAL_FAILURE(tool(&C::btnCropToolTapped, screen::ToolTypeCrop));
        ASSERT_NO_FATAL_FAILURE(applyCrop());
        ASSERT_NO_FATAL_FAILURE(save("cropped"));
    }
    void blendTopExposure(double value) {
        tools::TopBottomBlendView* panel = o().vwTopBottomBlend;
        panel->slider(0)->setDoubleValue(value);
        panel->tryToPerform("handleSliderSettongRegion:", panel->slider(0));
        ASSERT_TRUE(waitUntilSettled());
    }
    void textApplied(const char* text) {
        ASSERT_NO_FATAL_FAILURE(tool(&C::btnTextToolTapped, screen::ToolTypeTextEditor));
        ASSERT_NO_FATAL_FAILURE(commitText(text));
        ASSERT_EQ(s().arrWatermarkObjects.size(), 1u);
    }
    void typeTextSize(const char* size) {
        tools::TextWatermarkView* text = o().textWatermarkView;
        QLineEdit* field = text->txtFontSize()->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, size);
        ASSERT_TRUE(waitFor([&] { return !text->isTypedValuePending(); }));
    }
    // The crop's Reset, then its width one point more with the stepper, and Apply.
    void cropOnePointWider() {
        screen().btnResetCurrentEffectTapped(nullptr);
        ASSERT_FALSE(s().isCroppApplied);
        Stepper* width = o().stepperCrop_w;
        const long before = long(o().txtCrop_width->doubleValue());
        width->setDoubleValue(double(before + 1));
        screen().stepperCropTapped(width);
        ASSERT_TRUE(waitFor([&] { return !screen().typedValuePending(); }));
        ASSERT_EQ(long(o().txtCrop_width->doubleValue()), before + 1);
        ASSERT_NO_FATAL_FAILURE(applyCrop());
    }
    // Border with strokes painted and Auto Focus applied, its render done.
    void autoFocusApplied() {
        ASSERT_NO_FATAL_FAILURE(enter(screen::ToolTypeEdge));
        paintCircleOnCanvas(0.2);
        ASSERT_TRUE(waitUntilSettled());
        QTest::mouseClick(o().btnAutoFocus, Qt::LeftButton);
        ASSERT_TRUE(s().isAutofindFilterApplied);
        ASSERT_TRUE(waitFor([&] { return s().maskImage && !screen().autoFocusRequests().isBusy(); }));
        ASSERT_TRUE(waitUntilSettled());
    }
    void overlay() {
        screen().btnOverlayToolTapped(nullptr);
        ASSERT_TRUE(waitFor([&] { return s().overlayImage && s().maskImage; }));
        ASSERT_TRUE(waitUntilSettled());
    }
    void blend() {
        screen().btnBlendToolTapped(nullptr);
        ASSERT_EQ(s().toolType, screen::ToolTypeBlend);
        ASSERT_TRUE(waitUntilSettled());
    }
    void quarterTurn() {
        if (s().toolType != screen::ToolTypeRotate)
            ASSERT_NO_FATAL_FAILURE(tool(&C::btnRotateToolTapped, screen::ToolTypeRotate));
        screen().btnRotateLeftTapped(nullptr);
        ASSERT_EQ(s().rotateObject.angle, 90);
        ASSERT_TRUE(waitUntilSettled());
    }
    // A real click in the middle of the mode menu's row, through the window.
    void clickMenuRow(long row) {
        View* cell = o().tblMenuItems->viewAtRow(row);
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          cell->mapTo(window.get(), QPoint(20, cell->height() / 2)));
    }
    QImage written(const std::string& name) const { return QImage(QString::fromStdString(path(name + ".jpg"))); }

protected:
    void endBy(const Ending& ending, const std::string& two, int& proceeded) {
        WithEndings::endBy(ending.kind, two, proceeded);
    }
};

class NothingLost : public LostRoads, public ::testing::WithParamInterface<std::tuple<Road, Ending>> {};

// The crop tool shows the whole photo, yet a save from it writes the applied crop.
TEST_F(LostRoads, ASaveFromTheCropToolWritesTheAppliedCrop) {
    open(writePhoto("photo.jpg", 1200, 800));
    ASSERT_NO_FATAL_FAILURE(tool(&C::btnCropToolTapped, screen::ToolTypeCrop));
    ASSERT_NO_FATAL_FAILURE(applyCrop());
    ASSERT_NO_FATAL_FAILURE(save("first"));
    ASSERT_NO_FATAL_FAILURE(enter(screen::ToolTypeCircular));
    ASSERT_NO_FATAL_FAILURE(tool(&C::btnCropToolTapped, screen::ToolTypeCrop));
    ASSERT_NO_FATAL_FAILURE(save("again"));
    const QSize first = QImage(QString::fromStdString(path("first.jpg"))).size();
    ASSERT_LT(first.width(), 1200);
    // A crop of a fraction of a pixel is rounded down written plain, up through the focus chains.
    const QSize again = QImage(QString::fromStdString(path("again.jpg"))).size();
    EXPECT_NEAR(again.width(), first.width(), 1);
    EXPECT_NEAR(again.height(), first.height(), 1);
}

TEST_P(NothingLost, TheWayOutAsksExactlyWhenAnEditIsInNoFile) {
    const auto& [road, ending] = GetParam();
    open(writePhoto("photo.jpg", 1200, 800));
    ASSERT_NO_FATAL_FAILURE(road.edit(*this));
    ASSERT_TRUE(waitUntilSettled());
    ASSERT_FALSE(questionShown());
    int proceeded = 0;
    const std::string two = ending.kind == kAnotherPhoto ? writePhoto("two.jpg", 200, 300) : std::string();
    ASSERT_NO_FATAL_FAILURE(endBy(ending, two, proceeded));
    if (road.asks) {
        ASSERT_TRUE(questionShown()) << "went without a question";
        answerSaveChanges("Cancel");
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(s().imageUrl, path("photo.jpg"));
        EXPECT_EQ(proceeded, 0);
        return;
    }
    EXPECT_FALSE(questionShown()) << "asked with every edit in the file";
    switch (ending.kind) {
        case kQuit: EXPECT_EQ(proceeded, 1); break;
        case kAnotherPhoto: EXPECT_TRUE(waitFor([&] { return s().imageUrl == two; })); break;
        default: EXPECT_FALSE(window->isVisible()); break;
    }
}

using Steps = void (*)(LostRoads&);

void circularBlurred(LostRoads& t) {
    ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeCircular));
    ASSERT_NO_FATAL_FAILURE(t.slide(t.o().sliderBlurAmount, 90));
}
void horizontalBlurred(LostRoads& t) {
    ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeHorizontal));
    ASSERT_NO_FATAL_FAILURE(t.slide(t.o().sliderBlurAmount, 90));
}
void customPainted(LostRoads& t) {
    ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeCustom));
    t.paintCircleOnCanvas(0.2);
    ASSERT_TRUE(t.waitUntilSettled());
    ASSERT_NO_FATAL_FAILURE(t.slide(t.o().sliderBlurAmount, 90));
}
void autoFocused(LostRoads& t) {
    ASSERT_NO_FATAL_FAILURE(t.autoFocusApplied());
    ASSERT_NO_FATAL_FAILURE(t.slide(t.o().sliderBlurAmount, 90));
}
void overlaid(LostRoads& t) {
    ASSERT_NO_FATAL_FAILURE(t.overlay());
    ASSERT_NO_FATAL_FAILURE(t.slide(t.o().sliderBlurAmount, 80));
}
// The top part's four settings at their most, so the blend is plain to see.
void blended(LostRoads& t) {
    ASSERT_NO_FATAL_FAILURE(t.blend());
    tools::TopBottomBlendView* panel = t.o().vwTopBottomBlend;
    for (int i = 0; i < 4; ++i) {
        panel->slider(i)->setDoubleValue(panel->slider(i)->maxValue());
        panel->tryToPerform("handleSliderSettongRegion:", panel->slider(i));
    }
    ASSERT_TRUE(t.waitUntilSettled());
}

void cropLooked(LostRoads& t) { ASSERT_NO_FATAL_FAILURE(t.tool(&C::btnCropToolTapped, screen::ToolTypeCrop)); }
void cropApplied(LostRoads& t) {
    ASSERT_NO_FATAL_FAILURE(cropLooked(t));
    ASSERT_NO_FATAL_FAILURE(t.applyCrop());
}
void rotateLooked(LostRoads& t) { ASSERT_NO_FATAL_FAILURE(t.tool(&C::btnRotateToolTapped, screen::ToolTypeRotate)); }
void turned(LostRoads& t) { ASSERT_NO_FATAL_FAILURE(t.quarterTurn()); }
void cropThenRotateLooked(LostRoads& t) {
    ASSERT_NO_FATAL_FAILURE(cropLooked(t));
    ASSERT_NO_FATAL_FAILURE(rotateLooked(t));
}
void cropAppliedThenTurned(LostRoads& t) {
    ASSERT_NO_FATAL_FAILURE(cropApplied(t));
    ASSERT_NO_FATAL_FAILURE(t.quarterTurn());
}
void texted(LostRoads& t) { ASSERT_NO_FATAL_FAILURE(t.textApplied("Hi")); }
void blurredAgain(LostRoads& t) {
    ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeCircular));
    ASSERT_NO_FATAL_FAILURE(t.slide(t.o().sliderBlurAmount, 40));
}

// A mode edited, a panel opened over it and saved from there: the file
// holds the effect, so the way out asks only after a further edit.
Road panelSaved(const char* name, Steps mode, Steps panel, Steps further = nullptr) {
    return {name,
            [mode, panel, further](LostRoads& t) {
                ASSERT_NO_FATAL_FAILURE(mode(t));
                ASSERT_NO_FATAL_FAILURE(panel(t));
                ASSERT_NO_FATAL_FAILURE(t.save("panel"));
                if (further) ASSERT_NO_FATAL_FAILURE(further(t));
            },
            further != nullptr};
}

// The overlay's Back runs the mode switch again: the picked design laid
// afresh, the sliders back at the mode's first values. Saved in another
// mode first, so the overlay's own parts are what it laid.
void overlayBack(LostRoads& t, bool slidBefore, bool slidAfter) {
    ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeCircular));
    ASSERT_NO_FATAL_FAILURE(t.save("circular"));
    ASSERT_NO_FATAL_FAILURE(t.overlay());
    const double laid = t.o().sliderBlurAmount->doubleValue();
    t.o().popupOverlayShapes->selectItemAtIndex(1);
    t.screen().overlayShapeSelected(nullptr);
    ASSERT_TRUE(t.waitUntilSettled());
    if (slidBefore) ASSERT_NO_FATAL_FAILURE(t.slide(t.o().sliderBlurAmount, 80));
    t.screen().btnBackOnSettingTapped(nullptr);
    ASSERT_EQ(t.s().toolType, screen::ToolTypeOverlay);
    ASSERT_TRUE(t.waitFor([&] { return t.s().overlayImage && t.s().maskImage; }));
    ASSERT_TRUE(t.waitUntilSettled());
    // What a save would write now is the design with the mode's own sliders.
    ASSERT_DOUBLE_EQ(t.o().sliderBlurAmount->doubleValue(), laid);
    if (slidAfter) ASSERT_NO_FATAL_FAILURE(t.slide(t.o().sliderBlurAmount, 80));
}

const Road kRoads[] = {
    panelSaved("circular_saved_from_the_crop_panel", circularBlurred, cropLooked),
    panelSaved("circular_saved_from_the_rotate_panel", circularBlurred, rotateLooked),
    panelSaved("circular_saved_from_the_text_panel", circularBlurred, texted),
    panelSaved("circular_saved_after_a_crop_and_a_turn", circularBlurred, cropAppliedThenTurned),
    panelSaved("auto_focus_saved_from_the_crop_panel", autoFocused, cropLooked),
    panelSaved("custom_saved_from_the_rotate_panel", customPainted, turned),
    panelSaved("horizontal_saved_from_the_crop_panel", horizontalBlurred, cropApplied),
    panelSaved("overlay_saved_from_the_crop_then_rotate_panel", overlaid, cropThenRotateLooked),
    panelSaved("blend_saved_from_the_text_panel", blended, texted),
    panelSaved("circular_saved_from_the_crop_panel_then_turned", circularBlurred, cropLooked, turned),
    panelSaved("circular_saved_from_the_rotate_panel_then_blurred_again", circularBlurred, rotateLooked, blurredAgain),
    panelSaved("overlay_saved_from_the_crop_panel_then_a_text", overlaid, cropLooked, texted),
    {"overlay_design_then_back", [](LostRoads& t) { ASSERT_NO_FATAL_FAILURE(overlayBack(t, false, false)); }, false},
    {"overlay_design_slid_then_back", [](LostRoads& t) { ASSERT_NO_FATAL_FAILURE(overlayBack(t, true, false)); }, false},
    {"overlay_design_back_then_slid", [](LostRoads& t) { ASSERT_NO_FATAL_FAILURE(overlayBack(t, false, true)); }, true},
    {"circular_saved_then_the_rotate_panel_looked_at",
     [](LostRoads& t) {
         ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeCircular));
         ASSERT_NO_FATAL_FAILURE(t.slide(t.o().sliderBlurAmount, 90));
         ASSERT_NO_FATAL_FAILURE(t.save("circular"));
         ASSERT_NO_FATAL_FAILURE(t.tool(&C::btnRotateToolTapped, screen::ToolTypeRotate));
     },
     false},
    // The crop tool shows the whole photo; the applied crop is kept until a new Apply.
    {"applied_crop_looked_at_in_the_crop_tool",
     [](LostRoads& t) {
         ASSERT_NO_FATAL_FAILURE(t.cropAppliedAndSaved());
         ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeCircular));
         ASSERT_NO_FATAL_FAILURE(t.tool(&C::btnCropToolTapped, screen::ToolTypeCrop));
     },
     false},
    {"applied_crop_back_after_leaving_the_crop_tool",
     [](LostRoads& t) {
         ASSERT_NO_FATAL_FAILURE(t.cropAppliedAndSaved());
         ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeCircular));
         ASSERT_NO_FATAL_FAILURE(t.tool(&C::btnCropToolTapped, screen::ToolTypeCrop));
         ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeHorizontal));
         ASSERT_TRUE(t.s().isCroppApplied) << "the applied crop was dropped by looking";
     },
     false},
    {"crop_one_point_wider_after_a_save",
     [](LostRoads& t) {
         ASSERT_NO_FATAL_FAILURE(t.cropAppliedAndSaved());
         ASSERT_NO_FATAL_FAILURE(t.cropOnePointWider());
     },
     true},
    {"text_one_point_larger_after_a_save",
     [](LostRoads& t) {
         ASSERT_NO_FATAL_FAILURE(t.textApplied("I"));
         ASSERT_NO_FATAL_FAILURE(t.save("text"));
         ASSERT_NO_FATAL_FAILURE(t.typeTextSize("41"));
     },
     true},
    // Saved in another mode first, so the overlay's own parts are what it laid.
    {"overlay_sliders_then_another_design",
     [](LostRoads& t) {
         ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeCircular));
         ASSERT_NO_FATAL_FAILURE(t.save("circular"));
         ASSERT_NO_FATAL_FAILURE(t.overlay());
         ASSERT_NO_FATAL_FAILURE(t.slide(t.o().sliderBlurAmount, 80));
         t.o().popupOverlayShapes->selectItemAtIndex(1);
         t.screen().overlayShapeSelected(nullptr);
         ASSERT_DOUBLE_EQ(t.o().sliderBlurAmount->doubleValue(), 80);
     },
     true},
    {"mode_edited_before_a_save_in_another_mode_shown_again",
     [](LostRoads& t) {
         ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeHorizontal));
         ASSERT_NO_FATAL_FAILURE(t.slide(t.o().sliderBlurAmount, 95));
         ASSERT_NO_FATAL_FAILURE(t.slide(t.o().sliderSaturation, 0));
         ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeCircular));
         ASSERT_NO_FATAL_FAILURE(t.save("circular"));
         ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeHorizontal));
     },
     true},
    {"blend_edited_before_a_save_in_another_mode_shown_again",
     [](LostRoads& t) {
         t.screen().btnBlendToolTapped(nullptr);
         ASSERT_NO_FATAL_FAILURE(t.blendTopExposure(80));
         ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeCircular));
         ASSERT_NO_FATAL_FAILURE(t.save("circular"));
         t.screen().btnBlendToolTapped(nullptr);
     },
     true},
    // Kept from before a save of another mode, and not on screen: a save now could not write them.
    {"mode_edited_before_a_save_in_another_mode_not_shown",
     [](LostRoads& t) {
         ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeHorizontal));
         ASSERT_NO_FATAL_FAILURE(t.slide(t.o().sliderBlurAmount, 95));
         ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeCircular));
         ASSERT_NO_FATAL_FAILURE(t.save("circular"));
         ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeVertical));
     },
     false},
};

const Ending kEndings[] = {{"close_button", kCloseButton},
                           {"file_close", kFileClose},
                           {"quit", kQuit},
                           {"window_manager", kWindowManager},
                           {"another_photo", kAnotherPhoto}};

INSTANTIATE_TEST_SUITE_P(Roads, NothingLost, ::testing::Combine(::testing::ValuesIn(kRoads), ::testing::ValuesIn(kEndings)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A save from a panel writes the picture a save from the mode under it
// writes with the same crop, turns and text: the mode's file, saved before
// the panel was opened (a panel that changes nothing) or after going back
// to the mode, read back from disk.
struct PanelSave {
    const char* name;
    Steps mode, panel;
    Steps backToMode;  // none: the mode's file is saved before the panel opens
};

void PrintTo(const PanelSave& c, std::ostream* out) { *out << c.name; }

void backToCircular(LostRoads& t) { ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeCircular)); }
void backToHorizontal(LostRoads& t) { ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeHorizontal)); }
void backToCustom(LostRoads& t) { ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeCustom)); }
void backToBlend(LostRoads& t) { ASSERT_NO_FATAL_FAILURE(t.blend()); }

// Picked again, its sliders kept from before, and the panel opened before the tool's first report.
void circularPickedAgain(LostRoads& t) {
    ASSERT_NO_FATAL_FAILURE(circularBlurred(t));
    ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeHorizontal));
    t.screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
}
// A blur typed into its field, its apply still waiting when the panel opens.
void circularBlurTyped(LostRoads& t) {
    ASSERT_NO_FATAL_FAILURE(circularBlurred(t));
    QLineEdit* field = t.o().txtBlurAmount->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, "50");
    ASSERT_TRUE(t.screen().typedValuePending());
}

const PanelSave kPanelSaves[] = {
    {"circular_picked_then_crop_at_once", circularPickedAgain, cropLooked, backToCircular},
    {"circular_blur_typed_then_crop", circularBlurTyped, cropLooked, backToCircular},
    {"circular_crop", circularBlurred, cropLooked, nullptr},
    {"circular_crop_applied", circularBlurred, cropApplied, backToCircular},
    {"circular_rotate", circularBlurred, rotateLooked, nullptr},
    {"circular_quarter_turn", circularBlurred, turned, backToCircular},
    {"circular_crop_then_rotate", circularBlurred, cropThenRotateLooked, nullptr},
    {"circular_crop_applied_then_turned", circularBlurred, cropAppliedThenTurned, backToCircular},
    {"circular_text", circularBlurred, texted, backToCircular},
    {"horizontal_crop_applied", horizontalBlurred, cropApplied, backToHorizontal},
    {"horizontal_quarter_turn", horizontalBlurred, turned, backToHorizontal},
    {"horizontal_text", horizontalBlurred, texted, backToHorizontal},
    {"custom_crop", customPainted, cropLooked, nullptr},
    {"custom_quarter_turn", customPainted, turned, backToCustom},
    {"blend_crop_applied", blended, cropApplied, backToBlend},
    {"blend_text", blended, texted, backToBlend},
    {"auto_focus_crop", autoFocused, cropLooked, nullptr},
    {"auto_focus_rotate", autoFocused, rotateLooked, nullptr},
    {"auto_focus_crop_then_rotate", autoFocused, cropThenRotateLooked, nullptr},
    {"overlay_crop", overlaid, cropLooked, nullptr},
    {"overlay_rotate", overlaid, rotateLooked, nullptr},
    {"overlay_crop_then_rotate", overlaid, cropThenRotateLooked, nullptr},
};

class PanelSaves : public LostRoads, public ::testing::WithParamInterface<PanelSave> {};

// Far under what the effects make, over what JPEG adds.
constexpr double kSamePicture = 0.3, kEffect = 1.0;

TEST_P(PanelSaves, WriteTheModesPictureAndCountAsSaved) {
    const PanelSave& c = GetParam();
    const std::string photo = writePhoto("photo.jpg", 1200, 800);
    open(photo);
    ASSERT_NO_FATAL_FAILURE(c.mode(*this));
    if (!c.backToMode) ASSERT_NO_FATAL_FAILURE(save("mode"));
    ASSERT_NO_FATAL_FAILURE(c.panel(*this));
    ASSERT_NO_FATAL_FAILURE(save("panel"));
    EXPECT_FALSE(screen().hasUnsavedChanges()) << "the effect saved from the panel still asks";
    if (c.backToMode) {
        ASSERT_NO_FATAL_FAILURE(c.backToMode(*this));
        ASSERT_NO_FATAL_FAILURE(save("mode"));
    }
    const QImage fromPanel = written("panel"), fromMode = written("mode");
    ASSERT_FALSE(fromPanel.isNull());
    ASSERT_EQ(fromPanel.size(), fromMode.size());
    const QImage plain(QString::fromStdString(photo));
    const double same = meanDifference(fromPanel, fromMode), effect = meanDifference(fromMode, plain);
    EXPECT_LT(same, kSamePicture) << "the effect makes " << effect;
    // The effect is there to be lost.
    if (fromMode.size() == plain.size()) EXPECT_GT(effect, kEffect) << "the panel's file differs by " << same;
}

INSTANTIATE_TEST_SUITE_P(Modes, PanelSaves, ::testing::ValuesIn(kPanelSaves),
                         [](const auto& info) { return std::string(info.param.name); });

// A save started at once after a shape mode is picked, before its tool's
// first report, writes the shape: the mode's sliders were kept from before.
TEST_F(LostRoads, ASaveStraightAfterAModePickWritesTheShape) {
    open(writePhoto("photo.jpg", 1200, 800));
    ASSERT_NO_FATAL_FAILURE(circularBlurred(*this));
    ASSERT_NO_FATAL_FAILURE(enter(screen::ToolTypeHorizontal));
    ASSERT_TRUE(waitFor([&] { return !s().isEffectApplying; }));  // past the menu's click lock
    ASSERT_NO_FATAL_FAILURE(clickMenuRow(screen::ToolTypeCircular));
    ASSERT_EQ(s().toolType, screen::ToolTypeCircular);
    QTest::mouseClick(o().btnExport, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_NE(SavePanel::shownPanel(), nullptr);
    ASSERT_NO_FATAL_FAILURE(typeInSavePanel(path("quick")));
    QLineEdit* name = SavePanel::shownPanel()->dialog()->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    QTest::keyClick(name, Qt::Key_Return);
    // The panel's answer comes from the event loop, the export after it.
    ASSERT_TRUE(waitFor([&] {
        return QFileInfo::exists(QString::fromStdString(path("quick.jpg"))) && !screen().isExporting() &&
               o().btnExport->isEnabled();
    }));
    ASSERT_TRUE(waitUntilSettled());
    const bool countedSaved = !screen().isChangesMade();
    ASSERT_NO_FATAL_FAILURE(save("settled"));
    EXPECT_LT(meanDifference(written("quick"), written("settled")), kSamePicture)
        << (countedSaved ? "and counted as saved" : "");
}

// A stroke whose mask is still being made when the panel opens: the file
// has no stroke yet, so the save does not count as saving it.
TEST_F(LostRoads, APanelOpenedOverAMaskInTheMakingCountsOnlyWhatTheFileHas) {
    open(writePhoto("photo.jpg", 1200, 800));
    ASSERT_NO_FATAL_FAILURE(enter(screen::ToolTypeCustom));
    ASSERT_NO_FATAL_FAILURE(slide(o().sliderBlurAmount, 90));
    paintCircleOnCanvas(0.2);
    ASSERT_TRUE(screen().maskRequests().isBusy());
    screen().btnCropToolTapped(nullptr);
    ASSERT_EQ(s().toolType, screen::ToolTypeCrop);
    ASSERT_TRUE(waitUntilSettled());
    const bool holdsAll = false;
    ASSERT_NO_FATAL_FAILURE(save("panel", holdsAll));
    EXPECT_TRUE(screen().hasUnsavedChanges());
}

// A photo opened while a panel is up is in no mode: its save from the panel is the plain photo.
TEST_F(LostRoads, APhotoOpenedUnderAPanelSavesWithoutTheLastPhotosMode) {
    open(writePhoto("photo.jpg", 1200, 800));
    ASSERT_NO_FATAL_FAILURE(circularBlurred(*this));
    ASSERT_NO_FATAL_FAILURE(cropLooked(*this));
    ASSERT_NO_FATAL_FAILURE(save("panel"));
    const std::string two = writePhoto("two.jpg", 900, 600);
    open(two);
    ASSERT_TRUE(waitUntilSettled());
    ASSERT_EQ(s().toolType, screen::ToolTypeCrop);
    ASSERT_NO_FATAL_FAILURE(save("under"));
    EXPECT_LT(meanDifference(written("under"), QImage(QString::fromStdString(two))), kSamePicture);
}

// The question's Save, answered over a panel opened over an edited mode,
// writes the mode's effect: the way out goes on.
class QuestionsSaveOverAPanel : public LostRoads, public ::testing::WithParamInterface<Ending> {};

TEST_P(QuestionsSaveOverAPanel, WritesTheEffectAndGoesOn) {
    const Ending& ending = GetParam();
    const std::string photo = writePhoto("photo.jpg", 1200, 800);
    open(photo);
    // The mode's own file first, then a copy of the photo opened and edited alike.
    ASSERT_NO_FATAL_FAILURE(circularBlurred(*this));
    ASSERT_NO_FATAL_FAILURE(save("mode"));
    // The mode's sliders go on with the next photo: they start elsewhere on it.
    ASSERT_NO_FATAL_FAILURE(slide(o().sliderBlurAmount, 30));
    ASSERT_NO_FATAL_FAILURE(save("thirty"));
    const std::string copy = writePhoto("copy.jpg", 1200, 800);
    open(copy);
    ASSERT_TRUE(waitUntilSettled());
    ASSERT_NO_FATAL_FAILURE(circularBlurred(*this));
    ASSERT_NO_FATAL_FAILURE(tool(&C::btnCropToolTapped, screen::ToolTypeCrop));
    int proceeded = 0;
    const std::string two = ending.kind == kAnotherPhoto ? writePhoto("two.jpg", 200, 300) : std::string();
    ASSERT_NO_FATAL_FAILURE(endBy(ending, two, proceeded));
    ASSERT_TRUE(questionShown());
    answerSaveChanges("Save");
    ASSERT_TRUE(waitFor([] { return SavePanel::shownPanel() != nullptr; }));
    confirmSavePanel(path("answer"));
    ASSERT_TRUE(waitFor([&] { return !screen().isExporting(); }));
    QApplication::processEvents();
    const QImage mode = written("mode");
    EXPECT_LT(meanDifference(written("answer"), mode), kSamePicture);
    EXPECT_GT(meanDifference(mode, QImage(QString::fromStdString(copy))), kEffect);
    switch (ending.kind) {
        case kQuit: EXPECT_EQ(proceeded, 1); break;
        case kAnotherPhoto: EXPECT_TRUE(waitFor([&] { return s().imageUrl == two; })); break;
        default:
            // The closing road stays with the saved photo; the next close asks nothing.
            EXPECT_TRUE(window->isVisible());
            ASSERT_NO_FATAL_FAILURE(endBy(ending, two, proceeded));
            EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
            break;
    }
    EXPECT_FALSE(questionShown());
}

INSTANTIATE_TEST_SUITE_P(Endings, QuestionsSaveOverAPanel, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screen_tests
