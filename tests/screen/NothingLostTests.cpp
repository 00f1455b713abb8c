// Every way out (the close button, File > Close, Quit, the window manager's
// close, another photo) asks exactly when an edit is in no file: the last
// save's file is what is compared, a panel opened to look changes nothing,
// and what the program lays for a mode never takes in a value the user set.

#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>
#include <tuple>

#include "platform/ui/SavePanel.h"
#include "screen/ShellNotifications.h"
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
enum { kCloseButton, kFileClose, kQuit, kWindowManager, kAnotherPhoto };

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class LostRoads : public Saving {
public:
    using Saving::o;
    using Saving::s;
    using Saving::screen;
    using Saving::waitFor;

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

protected:
    bool questionShown() const { return o().windowSaveChanges->isVisible(); }
    void endBy(const Ending& ending, const std::string& two, int& proceeded) {
        switch (ending.kind) {
            case kCloseButton: ASSERT_NO_FATAL_FAILURE(clickClose()); break;
            case kFileClose:
                window->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
                NotificationCenter::defaultCenter().postNotificationName(screen::kNotificationClosePhotoFromMenuTapped);
                break;
            case kQuit:
                if (screen().applicationShouldQuit([&] { ++proceeded; })) ++proceeded;
                break;
            case kWindowManager: screen().closeAskedByWindowManager(); break;
            case kAnotherPhoto: ASSERT_NO_FATAL_FAILURE(drop(two)); break;
        }
        QApplication::processEvents();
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
    EXPECT_EQ(QImage(QString::fromStdString(path("again.jpg"))).size(), first);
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

// A panel opened over an edited mode: its save writes no effect, so the effect is in no file.
Road panelSaved(const char* name, void (C::*tapped)(Object*), int32_t panel) {
    return {name,
            [tapped, panel](LostRoads& t) {
                ASSERT_NO_FATAL_FAILURE(t.enter(screen::ToolTypeCircular));
                ASSERT_NO_FATAL_FAILURE(t.slide(t.o().sliderBlurAmount, 90));
                ASSERT_NO_FATAL_FAILURE(t.tool(tapped, panel));
                ASSERT_NO_FATAL_FAILURE(t.save("panel", false));
            },
            true};
}

const Road kRoads[] = {
    panelSaved("circular_saved_from_the_crop_panel", &C::btnCropToolTapped, screen::ToolTypeCrop),
    panelSaved("circular_saved_from_the_rotate_panel", &C::btnRotateToolTapped, screen::ToolTypeRotate),
    {"auto_focus_saved_from_the_crop_panel",
     [](LostRoads& t) {
         ASSERT_NO_FATAL_FAILURE(t.autoFocusApplied());
         ASSERT_NO_FATAL_FAILURE(t.tool(&C::btnCropToolTapped, screen::ToolTypeCrop));
         ASSERT_NO_FATAL_FAILURE(t.save("panel", false));
     },
     true},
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

// The question's Save, answered over a panel opened to look, writes no
// effect: the way out does not go on, and the edit still asks.
class QuestionsSaveOverAPanel : public LostRoads, public ::testing::WithParamInterface<Ending> {};

TEST_P(QuestionsSaveOverAPanel, KeepsThePhotoWhileTheEffectIsInNoFile) {
    const Ending& ending = GetParam();
    const std::string photo = writePhoto("photo.jpg", 1200, 800);
    open(photo);
    ASSERT_NO_FATAL_FAILURE(enter(screen::ToolTypeCircular));
    ASSERT_NO_FATAL_FAILURE(slide(o().sliderBlurAmount, 90));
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
    const QImage written(QString::fromStdString(path("answer.jpg")));
    ASSERT_FALSE(written.isNull());
    // The file holds no effect: the edit still asks, and nothing went on.
    EXPECT_LT(meanDifference(written, QImage(QString::fromStdString(photo))), 2.0);
    EXPECT_TRUE(screen().isChangesMade());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(proceeded, 0);
    EXPECT_EQ(s().imageUrl, photo);
    // Quit and another photo ask again; the closing road keeps the window open.
    const bool asksAgain = ending.kind == kQuit || ending.kind == kAnotherPhoto;
    EXPECT_EQ(questionShown(), asksAgain);
    if (questionShown()) answerSaveChanges("Cancel");
}

INSTANTIATE_TEST_SUITE_P(Endings, QuestionsSaveOverAPanel, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screen_tests
