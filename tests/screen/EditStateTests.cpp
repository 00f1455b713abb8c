// The edit state on roads where edits used to go missing: a change made
// while the question's save runs, strokes painted or kept around a mode
// entry's replay, a failed Auto Focus after a good one, the question's Save
// while work runs, values typed just before the way out; and the brush, the
// File menu's answers and the crop fields the screen owes.

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Algorithms/AutoFocus.h"
#include "engine/ApplicationState.h"
#include "engine/CropObject.h"
#include "engine/Utils.h"
#include "platform/TemporaryDirectory.h"
#include "platform/ui/NotificationCenter.h"
#include "screen/ShellNotifications.h"
#include "tests/screen/SavingFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PoolBlocker.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;

class EditStateRoads : public Saving {
protected:
    void enter(int32_t mode) {
        screen().setupRightSettingOptionWithSelectionIndex(mode);
        ASSERT_TRUE(waitUntilSettled());
    }
    // Circular with its blur moved: an edit every save writes.
    void editCircular(double blur = 70) {
        ASSERT_NO_FATAL_FAILURE(enter(screen::ToolTypeCircular));
        moveSlider(o().sliderBlurAmount, blur);
        ASSERT_TRUE(waitUntilSettled());
    }
    // Types into the field with the keyboard, as the user does.
    static void typeInto(TextField* field, const char* text) {
        ASSERT_NE(field, nullptr);
        QLineEdit* editor = field->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->clear();
        QTest::keyClicks(editor, text);
    }
    // The shown save panel answered for the file, with the export held.
    void acceptHeldSave(const std::string& file) {
        holdExports();
        ASSERT_TRUE(waitFor([] { return SavePanel::shownPanel() != nullptr; }));
        typeInSavePanel(file);
        QMetaObject::invokeMethod(SavePanel::shownPanel()->dialog(), "accept");
        ASSERT_TRUE(waitFor([&] { return screen().isExporting(); }));
    }
    // The preview as the screen shows it, the painted strokes left out.
    QImage previewOnScreen() {
        o().paintView->setHidden(true);
        QTest::qWait(50);  // painted
        const ImageView* v = o().imgvwAfterBokesh;
        const QPoint at = v->mapToGlobal(QPoint(0, 0));
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), v->width(), v->height()).toImage();
        o().paintView->setHidden(false);
        return shot;
    }
    bool questionShown() const { return o().windowSaveChanges->isVisible(); }
};

// ---- A change made while the question's Save runs

struct WaitingCase {
    const char* name;
    bool quit;  // the way out waits, else another photo does
};

class ChangeDuringTheQuestionsSave : public EditStateRoads, public ::testing::WithParamInterface<WaitingCase> {};

// The save writes what was set when it started; a change made meanwhile is
// in no file, so what waited on the save is asked about again.
TEST_P(ChangeDuringTheQuestionsSave, BringsTheQuestionBack) {
    const std::string one = writePhoto("one.jpg", 300, 200), two = writePhoto("two.jpg", 200, 300);
    open(one);
    ASSERT_NO_FATAL_FAILURE(editCircular());
    int proceeded = 0;
    if (GetParam().quit)
        ASSERT_FALSE(screen().applicationShouldQuit([&] { ++proceeded; }));
    else
        drop(two);
    answerSaveChanges("Save");
    ASSERT_NO_FATAL_FAILURE(acceptHeldSave(path("saved.png")));
    moveSlider(o().sliderBlurAmount, 20);
    release = true;
    ASSERT_TRUE(waitFor([&] { return !screen().isExporting(); }));
    ASSERT_TRUE(waitFor([&] { return questionShown(); })) << "went on without the change";
    EXPECT_EQ(s().imageUrl, one);
    EXPECT_EQ(proceeded, 0);
    // Saved again, with nothing changed meanwhile, it goes on.
    release = false;
    answerSaveChanges("Save");
    ASSERT_NO_FATAL_FAILURE(acceptHeldSave(path("again.png")));
    release = true;
    ASSERT_TRUE(waitFor([&] { return !screen().isExporting(); }));
    if (GetParam().quit)
        EXPECT_TRUE(waitFor([&] { return proceeded == 1; }));
    else
        EXPECT_TRUE(waitFor([&] { return s().imageUrl == two; }));
    EXPECT_FALSE(questionShown());
}

INSTANTIATE_TEST_SUITE_P(Roads, ChangeDuringTheQuestionsSave,
                         ::testing::Values(WaitingCase{"another_photo", false}, WaitingCase{"quit", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Strokes around a mode entry's replay

struct ReplayCase {
    const char* name;
    int32_t mode;
    bool strokeBeforeTheReplay;  // else the window is resized before it
};

class StrokesThroughTheReplay : public EditStateRoads, public ::testing::WithParamInterface<ReplayCase> {
protected:
    screen::PaintSteps& kept() {
        return GetParam().mode == screen::ToolTypeEdge ? s().arrDrawedPointsForAutoEdgeOption
                                                       : s().arrDrawedPointsForCustomBrushOption;
    }
};

// Entering the mode again clears the canvas and replays the kept strokes a
// second later; a resize or a stroke in that second keeps them all.
TEST_P(StrokesThroughTheReplay, KeepsEveryStroke) {
    open(writePhoto("photo.jpg", 300, 200));
    const int32_t mode = GetParam().mode;
    ASSERT_NO_FATAL_FAILURE(enter(mode));
    paintCircleOnCanvas(0.2);
    ASSERT_TRUE(waitUntilSettled());
    const size_t first = kept().size();
    ASSERT_GT(first, 0u);
    ASSERT_NO_FATAL_FAILURE(enter(screen::ToolTypeCircular));
    screen().setupRightSettingOptionWithSelectionIndex(mode);
    ASSERT_TRUE(screen().modeStepsPending()) << "the replay is still to come";
    size_t added = 0;
    if (GetParam().strokeBeforeTheReplay) {
        paintCircleOnCanvas(0.1);
        added = o().paintView->arrDrawedPoints().size() - first;
        ASSERT_GT(added, 0u);
    } else {
        resizeWindow(1100, 650);
    }
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(kept().size(), first + added);
    EXPECT_EQ(o().paintView->arrDrawedPoints().size(), first + added) << "the canvas shows them all";
    if (mode == screen::ToolTypeEdge) {
        // Auto Focus has the outline to work on.
        EXPECT_TRUE(s().isAutoFindEgesDrawed);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, StrokesThroughTheReplay,
                         ::testing::Values(ReplayCase{"custom_resized", screen::ToolTypeCustom, false},
                                           ReplayCase{"custom_stroke", screen::ToolTypeCustom, true},
                                           ReplayCase{"border_resized", screen::ToolTypeEdge, false},
                                           ReplayCase{"border_stroke", screen::ToolTypeEdge, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A failed Auto Focus after a good one

class AutoFocusRoads : public EditStateRoads {
protected:
    static constexpr int kW = 480, kH = 320, kRadius = 80;
    void SetUp() override {
        EditStateRoads::SetUp();
        ASSERT_TRUE(testing_support::discImage(kW, kH, kRadius).save(QString::fromStdString(path("disc.png"))));
        open(path("disc.png"));
        ASSERT_NO_FATAL_FAILURE(enter(screen::ToolTypeEdge));
        o().paintControl->setLineWidth(14);
    }
    bool matted() { return s().maskImage && waitUntilSettled(); }
    // A stroke across the photo from edge to edge: no side is the subject's.
    void paintAcross() {
        tools::AKPaintView* canvas = o().paintView;
        canvas->setHidden(false);
        const int x = canvas->width() / 2;
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(x, -5));
        for (int y = 1; y < canvas->height() + 5; y += 6) QTest::mouseMove(canvas, QPoint(x, y));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(x, canvas->height() + 5));
    }
};

// The earlier matte goes with the failure: the screen, after a resize too,
// and the file both show the plain photo.
TEST_F(AutoFocusRoads, AFailureAfterAGoodRunLeavesTheScreenAndTheFileAlike) {
    moveSlider(o().sliderBlurAmount, 90);
    moveSlider(o().sliderSaturation, 0);
    paintCircleOnCanvas(double(kRadius) / kW);
    QTest::mouseClick(o().btnAutoFocus, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return matted(); }));
    const QImage matte = previewOnScreen();
    paintAcross();
    QTest::mouseClick(o().btnAutoFocus, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    dismissAlerts();
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_FALSE(s().maskImage);
    resizeWindow(1100, 650);
    ASSERT_TRUE(waitUntilSettled());
    const QImage shown = previewOnScreen();
    clickSave();
    confirmSavePanel(path("after.png"));
    const QImage file(QString::fromStdString(path("after.png")));
    ASSERT_FALSE(file.isNull()) << alertText();
    const QImage plain(QString::fromStdString(path("disc.png")));
    EXPECT_LT(meanDifference(file, plain), 1.0) << "the file has no matte";
    const QImage plainShown = plain.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(meanDifference(shown, plainShown), 3.0) << "the screen has no matte";
    EXPECT_GT(meanDifference(matte.scaled(shown.size()), plainShown), 3.0) << "the matte showed before";
}

// The third of the preview that is matted and the trimap go through the
// two working files in the program's private folder.
TEST_F(AutoFocusRoads, MatsAThirdOfThePreviewThroughTheTwoWorkingFiles) {
    struct Seen {
        std::string path;
        QSize size;
    };
    auto seen = std::make_shared<std::vector<Seen>>();
    auto lock = std::make_shared<std::mutex>();
    algorithms::setAutoFocusFileObserver([seen, lock](const std::string& file, int w, int h) {
        std::lock_guard guard(*lock);
        seen->push_back({file, QSize(w, h)});
    });
    paintCircleOnCanvas(double(kRadius) / kW);
    QTest::mouseClick(o().btnAutoFocus, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return matted(); }));
    algorithms::setAutoFocusFileObserver(nullptr);
    const Size preview = s().resizedInputImage->size();
    std::lock_guard guard(*lock);
    ASSERT_EQ(seen->size(), 2u);
    const QString temporary = QString::fromStdString(platform::temporaryDirectory());
    const char* names[] = {"inputImg.png", "maskImg.png"};
    for (size_t i = 0; i < 2; ++i) {
        const QFileInfo file(QString::fromStdString((*seen)[i].path));
        EXPECT_EQ(file.fileName().toStdString(), names[i]);
        EXPECT_TRUE(file.absolutePath().startsWith(temporary + "/")) << file.absolutePath().toStdString();
        // A third of the preview, to the pixel it rounds to.
        EXPECT_NEAR((*seen)[i].size.width(), preview.width / 3, 1) << names[i];
        EXPECT_NEAR((*seen)[i].size.height(), preview.height / 3, 1) << names[i];
        EXPECT_FALSE(file.exists()) << "left behind";
    }
}

// ---- The question's Save while work is under way

// The save panel waits for the render under way, then shows; its save
// opens the photo that waited.
TEST_F(EditStateRoads, TheQuestionsSaveWaitsForTheRenderUnderWay) {
    const std::string two = writePhoto("two.jpg", 200, 300);
    open(writePhoto("one.jpg", 300, 200));
    ASSERT_NO_FATAL_FAILURE(editCircular());
    auto held = std::make_unique<HeldRenders>(screen(), [](const screen::PreviewRenderInputs& in) { return in.preview; });
    moveSlider(o().sliderBlurAmount, 40);
    ASSERT_TRUE(screen().renderRequests().isBusy());
    drop(two);
    answerSaveChanges("Save");
    QTest::qWait(100);
    EXPECT_EQ(SavePanel::shownPanel(), nullptr) << "the panel came before the render";
    held->release();
    ASSERT_TRUE(waitFor([] { return SavePanel::shownPanel() != nullptr; })) << "the Save was dropped";
    confirmSavePanel(path("saved.png"));
    EXPECT_TRUE(waitFor([&] { return s().imageUrl == two; }));
    held.reset();
}

TEST_F(EditStateRoads, TheQuestionsSaveWaitsForTheAutoFocusUnderWay) {
    ASSERT_TRUE(testing_support::discImage(480, 320, 80).save(QString::fromStdString(path("disc.png"))));
    open(path("disc.png"));
    ASSERT_NO_FATAL_FAILURE(enter(screen::ToolTypeEdge));
    o().paintControl->setLineWidth(14);
    paintCircleOnCanvas(80.0 / 480);
    auto pool = std::make_unique<testing_support::PoolBlocker>();
    QTest::mouseClick(o().btnAutoFocus, Qt::LeftButton);
    ASSERT_TRUE(screen().autoFocusRequests().isBusy());
    ASSERT_NO_FATAL_FAILURE(clickClose());
    answerSaveChanges("Save");
    QTest::qWait(100);
    EXPECT_EQ(SavePanel::shownPanel(), nullptr);
    pool.reset();
    ASSERT_TRUE(waitFor([] { return SavePanel::shownPanel() != nullptr; })) << "the Save was dropped";
    EXPECT_TRUE(s().maskImage) << "the matte came first";
    confirmSavePanel(path("saved.png"));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("saved.png")))) << alertText();
    EXPECT_TRUE(window->isVisible());
}

// ---- Values typed just before the way out or a mode switch

TEST_F(EditStateRoads, AValueTypedJustBeforeTheCloseIsAskedAbout) {
    open(writePhoto("photo.jpg", 300, 200));
    ASSERT_NO_FATAL_FAILURE(enter(screen::ToolTypeCircular));
    typeInto(o().txtBlurAmount, "90");
    ASSERT_NO_FATAL_FAILURE(clickClose());
    EXPECT_TRUE(questionShown()) << "closed with the typed value";
    EXPECT_DOUBLE_EQ(o().sliderBlurAmount->doubleValue(), 90);
    answerSaveChanges("Cancel");
}

// The typed value belongs to the mode it was typed in, not to the next one.
TEST_F(EditStateRoads, AValueTypedJustBeforeAModeSwitchLandsInItsOwnMode) {
    open(writePhoto("photo.jpg", 300, 200));
    ASSERT_NO_FATAL_FAILURE(enter(screen::ToolTypeCircular));
    typeInto(o().txtBlurAmount, "90");
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeHorizontal);
    QTest::qWait(700);  // past the half second the value waited for
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_FLOAT_EQ(s().arrSavedSlidersSettingsObjects[screen::ToolTypeCircular].blurAmount.floatValue(), 90);
    EXPECT_DOUBLE_EQ(o().sliderBlurAmount->doubleValue(), 15) << "the value went to the next mode";
}

// ---- The brush, the File menu and the crop fields

// The masking group's Reset gives the sliders their defaults and leaves
// the painting brush as it was until the next slider action.
TEST_F(EditStateRoads, TheMaskingResetLeavesThePaintingBrushsWidth) {
    open(writePhoto("photo.jpg", 300, 200));
    ASSERT_NO_FATAL_FAILURE(enter(screen::ToolTypeCustom));
    moveSlider(o().sliderBrushDiameter, 70);
    ASSERT_FLOAT_EQ(o().paintControl->lineWidth(), 70);
    clickOwnButton(o().vwMasking, "Reset");
    EXPECT_DOUBLE_EQ(o().sliderBrushDiameter->doubleValue(), 40);
    EXPECT_FLOAT_EQ(o().paintControl->lineWidth(), 70);
}

// A diameter and a hardness typed in Custom mode reach the painting brush.
TEST_F(EditStateRoads, TypedBrushValuesReachThePaintingBrush) {
    open(writePhoto("photo.jpg", 300, 200));
    ASSERT_NO_FATAL_FAILURE(enter(screen::ToolTypeCustom));
    typeInto(o().txtBrushDiameter, "25");
    typeInto(o().txtBrushHardness, "80");
    EXPECT_TRUE(waitFor([&] { return o().paintControl->lineWidth() == 25; })) << o().paintControl->lineWidth();
    EXPECT_TRUE(waitFor([&] { return std::abs(o().paintControl->hardness() - 0.8f) < 1e-6; }))
        << o().paintControl->hardness();
}

TEST_F(EditStateRoads, FileCloseAsksAboutAnEditAndClosesAnUneditedPhoto) {
    open(writePhoto("photo.jpg", 300, 200));
    makeAnEdit();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto& centre = NotificationCenter::defaultCenter();
    centre.postNotificationName(screen::kNotificationClosePhotoFromMenuTapped);
    ASSERT_TRUE(questionShown());
    answerSaveChanges("Cancel");
    EXPECT_TRUE(window->isVisible());
    s().arrSavedSlidersSettingsObjects[screen::ToolTypeCircular] =
        screen::MainScreenViewController::initialSettingsForMode(screen::ToolTypeCircular);
    centre.postNotificationName(screen::kNotificationClosePhotoFromMenuTapped);
    EXPECT_FALSE(questionShown());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(EditStateRoads, FileSaveShowsTheSavePanel) {
    open(writePhoto("photo.jpg", 300, 200));
    ASSERT_NO_FATAL_FAILURE(editCircular());
    NotificationCenter::defaultCenter().postNotificationName(screen::kNotificationSavePhotoFromMenuTapped);
    ASSERT_TRUE(waitFor([] { return SavePanel::shownPanel() != nullptr; }));
    confirmSavePanel(path("menu.png"));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("menu.png")))) << alertText();
    EXPECT_FALSE(screen().isChangesMade());
}

// A resize after Apply in the crop mode draws no frame over the cropped
// picture and gives the crop settings the applied crop at the new size.
TEST_F(EditStateRoads, AResizeAfterACropIsAppliedDrawsNoFrameAndRescalesTheSettings) {
    open(writePhoto("photo.jpg", 300, 200));
    screen().btnCropToolTapped(nullptr);
    ASSERT_TRUE(waitUntilSettled());
    screen().btnApplyCropImageTapped(nullptr);
    ASSERT_TRUE(s().isCroppApplied);
    resizeWindow(1000, 620);
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(o().touchDrawView->cropRectvw(), nullptr) << "a frame over the cropped picture";
    auto crop = engine::ApplicationState::shared().cropObject();
    ASSERT_TRUE(crop);
    const Size size = o().imgvwAfterBokesh->frame().size;
    const Rect expected = engine::Utils::sharedUtils().convertedRectToFrameBase(s().croppedRect, size);
    EXPECT_NEAR(crop->cropRect.x(), expected.x(), 1e-6);
    EXPECT_NEAR(crop->cropRect.width(), expected.width(), 1e-6);
    EXPECT_EQ(crop->cropContanerSize, size);
}

// The crop fields take whole numbers only: a letter typed after digits is refused.
TEST_F(EditStateRoads, ACropFieldKeepsTheIntegerOfWhatIsTyped) {
    open(writePhoto("photo.jpg", 300, 200));
    screen().btnCropToolTapped(nullptr);
    ASSERT_TRUE(waitUntilSettled());
    typeInto(o().txtCrop_x, "12a");
    EXPECT_EQ(o().txtCrop_x->stringValue(), "12");
}

}  // namespace
}  // namespace screen_tests
