// The crop and rotate panels, and the mask roads of the auto rectangle and
// face modes.

#include "tests/screen/ScreenFixture.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTransform>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <optional>
#include <thread>

#include "Algorithms/FaceBlurManager.h"
#include "Algorithms/GrabCut/GrabCutManager.h"
#include "engine/ApplicationState.h"
#include "engine/CropObject.h"
#include "engine/ImageProcessing.h"
#include "engine/Utils.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"

namespace screen_tests {

using namespace platform;
using namespace platform::ui;
using testing_support::PrintTo;

class CropRotate : public EditingScreen {
protected:
    void SetUp() override {
        EditingScreen::SetUp();
        screen().updateSelectedImageToBeFilteredWithPath(writePhoto("photo.jpg", 600, 400));
        ASSERT_TRUE(waitFor([&] { return s().resizedInputImage != nullptr; }));
    }
    // The crop mode, once the frame it lays has reported itself.
    void enterCrop() {
        screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCrop);
        ASSERT_TRUE(waitFor([&] { return !screen().modeStepsPending(); }));
    }
    std::shared_ptr<engine::CropObject> crop() const { return engine::ApplicationState::shared().cropObject(); }
    long field(TextField* f) const { return long(f->doubleValue()); }
    // Typed into the field; the fields apply on a later turn of the event
    // loop, when the settings' frame shows them.
    void type(TextField* f, const std::string& text) {
        f->setStringValue(text);
        screen().cropRectValueChangeWithTextFiled(f);
        ASSERT_TRUE(waitFor([&] {
            const Rect r = crop()->cropRect;
            return field(o().txtCrop_x) == long(r.x()) && field(o().txtCrop_y) == long(r.y()) &&
                   field(o().txtCrop_width) == long(r.width()) && field(o().txtCrop_height) == long(r.height());
        }));
    }
};

TEST_F(CropRotate, QuarterTurnsStepThroughATurnAndTheFineAngleKeepsThem) {
    using C = screen::MainScreenViewController;
    struct Step {
        float from, left, right;
    };
    const Step table[] = {{0, 90, 270},    {45, 90, 0},     {90, 180, 0},    {135, 180, 90}, {180, 270, 90},
                          {200, 270, 180}, {270, 360, 180}, {300, 360, 270}, {360, 90, 270}, {400, 400, 270},
                          {-10, 90, -10}};
    for (const Step& t : table) {
        EXPECT_EQ(C::quarterTurnLeft(t.from), t.left) << t.from;
        EXPECT_EQ(C::quarterTurnRight(t.from), t.right) << t.from;
    }
    // On the preview: four left turns come back to the start, which marks no change.
    const Size upright = s().resizedInputImage->size();
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeRotate);
    screen().btnRotateLeftTapped(nullptr);
    EXPECT_EQ(s().rotateObject.angle, 90);
    EXPECT_LT(s().resizedInputImage->size().width, s().resizedInputImage->size().height);
    o().sliderRoateAngle->setDoubleValue(12.6);
    screen().handleSliderRotateAngle(o().sliderRoateAngle);
    EXPECT_EQ(s().rotateObject.variationAngle, 12);
    EXPECT_EQ(o().txtRoateAngle->stringValue(), "12");
    EXPECT_EQ(s().rotateObject.angle, 90) << "the fine angle keeps the quarter turn";
    for (int i = 0; i < 3; ++i) screen().btnRotateLeftTapped(nullptr);
    EXPECT_EQ(s().rotateObject.angle, 0) << "a full turn is none";
    EXPECT_EQ(s().rotateObject.variationAngle, 0) << "a quarter turn sets the fine angle back";
    EXPECT_EQ(o().txtRoateAngle->stringValue(), "0");
    screen().resizeImageToApsectFit();
    EXPECT_FALSE(screen().isChangesMade());
    EXPECT_EQ(s().resizedInputImage->size(), upright);
}

// A flip mirrors the preview; the reset turns the flags and the buttons off together.
TEST_F(CropRotate, FlipsMirrorThePreviewAndTheResetTurnsTheirButtonsOff) {
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeRotate);
    const ImageRef before = s().resizedInputImage;
    const auto corner = [](const ImageRef& i) { return testing_support::pixelAt(*i, 2, 2); };
    QTest::mouseClick(o().btnFlipH, Qt::LeftButton);
    ASSERT_EQ(o().btnFlipH->state(), ControlStateValueOn);
    EXPECT_TRUE(s().rotateObject.isFlipH);
    // The marked picture: red top left, green top right.
    EXPECT_GT(corner(before).r, 150);
    EXPECT_GT(corner(s().resizedInputImage).g, 150);
    QTest::mouseClick(o().btnFlipV, Qt::LeftButton);
    EXPECT_TRUE(s().rotateObject.isFlipV);
    screen().resetRotateSettings();
    EXPECT_FALSE(s().rotateObject.isFlipH);
    EXPECT_FALSE(s().rotateObject.isFlipV);
    EXPECT_EQ(o().btnFlipH->state(), ControlStateValueOff);
    EXPECT_EQ(o().btnFlipV->state(), ControlStateValueOff);
    EXPECT_GT(corner(s().resizedInputImage).r, 150);
}

// ---- The flips act on the picture as it lies on screen

struct ScreenFlipCase {
    const char* name;
    int rightTurns;      // presses of the right-turn button
    bool leftRight;      // the flip pressed: left-right, else top-bottom
    int quarterTurnsCW;  // the source's clockwise quarter turns the file shows
};

class ScreenFlips : public CropRotate {
protected:
    // The source turned clockwise by quarter turns, then mirrored as asked.
    static QImage expected(const QImage& source, int quarterTurnsCW, std::optional<bool> leftRight) {
        QImage turned = source.transformed(QTransform().rotate(90.0 * quarterTurnsCW));
        if (leftRight) turned = turned.mirrored(*leftRight, !*leftRight);
        return turned.convertToFormat(QImage::Format_RGB888);
    }
    static QImage scaledTo(const QImage& picture, QSize size) {
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage source() const {
        return engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(state().imageUrl)->bitmap();
    }
    QImage preview() const { return o().imgvwAfterBokesh->image()->bitmap(); }
    const screen::MainScreenState& state() const { return screen_->state(); }
};

class FlipOnScreen : public ScreenFlips, public ::testing::WithParamInterface<ScreenFlipCase> {};

// Whatever the turn, the flip called left-right mirrors the picture the
// user sees left to right, on screen and in the file.
TEST_P(FlipOnScreen, TheFlipMirrorsThePictureAsItLiesOnScreen) {
    const ScreenFlipCase& c = GetParam();
    screen().setOutputOpener([](const std::string&) {});
    const QImage source = this->source();
    screen().btnRotateToolTapped(nullptr);
    ASSERT_EQ(s().toolType, screen::ToolTypeRotate);
    for (int i = 0; i < c.rightTurns; ++i) ASSERT_NO_FATAL_FAILURE(clickButtonIn(o().vwRotate, "⟳"));
    const QImage turned = expected(source, c.quarterTurnsCW, std::nullopt);
    ASSERT_LT(meanDifference(scaledTo(turned, preview().size()), preview()), 8) << "the turn as the file has it";

    QTest::mouseClick(c.leftRight ? o().btnFlipH : o().btnFlipV, Qt::LeftButton);
    QApplication::processEvents();
    const QImage wanted = expected(source, c.quarterTurnsCW, c.leftRight);
    EXPECT_LT(meanDifference(scaledTo(wanted, preview().size()), preview()), 8) << "the preview";
    EXPECT_EQ((c.leftRight ? o().btnFlipH : o().btnFlipV)->state(), ControlStateValueOn);
    window->grab().toImage().save(
        QString::fromStdString(testing_support::artifactPath(std::string("flip-on-screen-") + c.name + ".png")));

    clickSave();
    confirmSavePanel(path("flipped"));
    const ImageRef saved = engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(path("flipped.jpg"));
    ASSERT_TRUE(saved);
    EXPECT_LT(meanDifference(saved->bitmap(), wanted), 6) << "the file";
}

INSTANTIATE_TEST_SUITE_P(Table, FlipOnScreen,
                         ::testing::Values(ScreenFlipCase{"Upright_LeftRight", 0, true, 0},
                                           ScreenFlipCase{"QuarterRight_LeftRight", 1, true, 1},
                                           ScreenFlipCase{"QuarterRight_TopBottom", 1, false, 1},
                                           ScreenFlipCase{"HalfTurn_LeftRight", 2, true, 2},
                                           ScreenFlipCase{"ThreeQuartersRight_LeftRight", 3, true, 3},
                                           ScreenFlipCase{"ThreeQuartersRight_TopBottom", 3, false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A flip made before a turn turns with the picture, and the buttons then
// show the mirror as it lies on screen.
TEST_F(ScreenFlips, AFlipTurnsWithThePictureAndTheButtonsFollowIt) {
    screen().btnRotateToolTapped(nullptr);
    QTest::mouseClick(o().btnFlipH, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(clickButtonIn(o().vwRotate, "⟳"));
    const QImage mirroredThenTurned = source().mirrored(true, false).transformed(QTransform().rotate(90));
    EXPECT_LT(meanDifference(scaledTo(mirroredThenTurned, preview().size()), preview()), 8);
    EXPECT_EQ(o().btnFlipH->state(), ControlStateValueOff);
    EXPECT_EQ(o().btnFlipV->state(), ControlStateValueOn) << "the turned picture is mirrored top to bottom";
    // Pressed now, the left-right flip mirrors the picture on screen.
    QTest::mouseClick(o().btnFlipH, Qt::LeftButton);
    EXPECT_LT(meanDifference(scaledTo(mirroredThenTurned.mirrored(true, false), preview().size()), preview()), 8);
    EXPECT_EQ(o().btnFlipH->state(), ControlStateValueOn);
    EXPECT_TRUE(s().rotateObject.isFlipH && s().rotateObject.isFlipV);
    // Turned back upright, the photo is mirrored both ways, and both buttons say so.
    ASSERT_NO_FATAL_FAILURE(clickButtonIn(o().vwRotate, "⟲"));
    EXPECT_LT(meanDifference(scaledTo(source().mirrored(true, true), preview().size()), preview()), 8);
    EXPECT_EQ(o().btnFlipH->state(), ControlStateValueOn);
    EXPECT_EQ(o().btnFlipV->state(), ControlStateValueOn);
}

// The crop fields under a ratio and at the preview's edges.
TEST_F(CropRotate, CropFieldsKeepTheRatioAndStayInsideThePreview) {
    enterCrop();
    ASSERT_TRUE(crop());
    const Size view = o().imgvwAfterBokesh->frame().size;
    EXPECT_EQ(crop()->cropContanerSize, view);
    EXPECT_EQ(o().txtCropRatio->stringValue(), "FreeForm");
    EXPECT_EQ(field(o().txtCrop_width), long(crop()->cropRect.width()));

    // "Photo 4X6": the height follows a typed width, landscape and portrait.
    crop()->cropRatioIndex = 3;
    screen().setupViewForCropFilter(false);
    type(o().txtCrop_x, "1");
    type(o().txtCrop_y, "1");
    type(o().txtCrop_width, "300");
    EXPECT_EQ(field(o().txtCrop_height), 200);
    QTest::mouseClick(o().btnPortraitOrientation, Qt::LeftButton);
    EXPECT_EQ(crop()->cropOrinetationIndex, 1);
    EXPECT_EQ(o().btnPortraitOrientation->state(), ControlStateValueOn);
    EXPECT_EQ(o().btnLandScapeOrientation->state(), ControlStateValueOff);
    type(o().txtCrop_x, "1");
    type(o().txtCrop_y, "1");
    type(o().txtCrop_width, "200");
    EXPECT_EQ(field(o().txtCrop_height), 300);

    // Past the right edge: the width is the most that fits.
    crop()->cropRatioIndex = 0;
    screen().setupViewForCropFilter(false);
    type(o().txtCrop_x, "100");
    type(o().txtCrop_width, std::to_string(long(view.width)));
    EXPECT_EQ(field(o().txtCrop_width), long(view.width) - 100);
    // A cleared field shows 0; the frame is held to at least one point.
    type(o().txtCrop_height, "");
    EXPECT_EQ(o().txtCrop_height->stringValue(), "1");
    EXPECT_GE(o().touchDrawView->getCropRect().height(), 1);
    EXPECT_GE(crop()->cropRect.height(), 1);
}

// A value typed while the frame drawn before it has yet to report itself
// is applied, not taken back by that report.
TEST_F(CropRotate, ATypedValueOutlastsTheReportOfTheFrameBeforeIt) {
    enterCrop();
    crop()->cropRatioIndex = 0;
    screen().setupViewForCropFilter(false);  // a new frame, which reports itself 0.05 s later
    const Rect frame = o().touchDrawView->getCropRect();
    // The report's timer running, it falls due before the typed value's
    // apply has had its turn.
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    const long typed = long(frame.width()) - 100;
    o().txtCrop_width->setStringValue(std::to_string(typed));
    screen().cropRectValueChangeWithTextFiled(o().txtCrop_width);
    // The apply comes on a later turn, behind the report: a report that took
    // the value back would leave the frame at its old width for good.
    waitFor([&] {
        return long(crop()->cropRect.width()) == typed && long(o().touchDrawView->getCropRect().width()) == typed;
    });
    EXPECT_EQ(field(o().txtCrop_width), long(frame.width()) - 100);
    EXPECT_EQ(long(crop()->cropRect.width()), long(frame.width()) - 100);
    EXPECT_EQ(long(o().touchDrawView->getCropRect().width()), long(frame.width()) - 100);
}

// The fields' apply has its own timer: a running progress display goes on.
TEST_F(CropRotate, EditingACropFieldLeavesARunningProgressDisplayAlone) {
    enterCrop();
    engine::ApplicationState::shared().setPixelsProcessRate(1000);  // a long estimate
    screen().setupAndShowProgressBarViewForCurrentImage();
    ASSERT_TRUE(s().progressTimer);
    type(o().txtCrop_x, "10");
    EXPECT_TRUE(s().progressTimer && !s().progressTimer->isCancelled());
    EXPECT_EQ(long(crop()->cropRect.x()), 10);
    s().isRunningAlgorithm = false;
    engine::ApplicationState::shared().setPixelsProcessRate(0);
}

// Apply: the preview starts from the cropped source; a reset brings the whole picture back.
TEST_F(CropRotate, ApplyCropsThePreviewAndTheResetUndoesIt) {
    enterCrop();
    const Size view = o().imgvwAfterBokesh->frame().size;
    crop()->cropRatioIndex = 2;  // square
    screen().setupViewForCropFilter(false);
    const Rect frame = o().touchDrawView->getCropRect();
    EXPECT_NEAR(frame.width(), frame.height(), 1);
    screen().btnApplyCropImageTapped(nullptr);
    ASSERT_TRUE(s().isCroppApplied);
    EXPECT_TRUE(o().btnApplyCropEffect->isHidden());
    EXPECT_FALSE(o().btnResetCropEffect->isHidden());
    const Size cropped = s().resizedInputImage->size();
    EXPECT_NEAR(cropped.width / cropped.height, 1.0, 0.02);
    EXPECT_NEAR(s().croppedRect.width(), frame.width() / view.width, 1e-9);

    screen().btnResetCurrentEffectTapped(nullptr);
    EXPECT_FALSE(s().isCroppApplied);
    EXPECT_NEAR(s().resizedInputImage->size().width / s().resizedInputImage->size().height, 1.5, 0.02);
}

// A crop without width has no pixels to show: the picture is laid whole
// and the crop is no longer applied.
TEST_F(CropRotate, AnEmptyCropLeavesThePictureWhole) {
    s().isCroppApplied = true;
    s().croppedRect = Rect(0.2, 0.5, 0, 0.5);
    screen().resizeImageToApsectFit();
    EXPECT_FALSE(s().isCroppApplied);
    ASSERT_TRUE(s().resizedInputImage);
    EXPECT_NEAR(s().resizedInputImage->size().width / s().resizedInputImage->size().height, 1.5, 0.02);
}

// Mode 12 segments inside a rectangle of at least 20 points a side; mode 10 finds faces.
TEST_F(CropRotate, TheAutoRectangleAndFaceRoadsMakeTheirMasks) {
    screen::MaskInputs in;
    in.toolType = screen::ToolTypeAutoRect;
    in.preview = s().resizedInputImage;
    in.grabcut = std::make_shared<algorithms::GrabCutManager>();
    in.geometry.size = in.preview->size();
    const Size size = in.preview->size();
    in.geometry.autoRect = Rect(10, size.height / 2, 19, 100);
    screen::MaskProducts made = screen::MainScreenViewController::processPreviewImageSelectedOption(in);
    EXPECT_FALSE(made.maskImage) << "under 20 points wide the previous mask stays";
    EXPECT_FALSE(made.autoFindRect);
    // The red block is the picture's top-left quarter; y up, so it is at the top.
    in.geometry.autoRect = Rect(5, size.height * 0.55, size.width * 0.4, size.height * 0.4);
    made = screen::MainScreenViewController::processPreviewImageSelectedOption(in);
    ASSERT_TRUE(made.maskImage && *made.maskImage);
    ASSERT_TRUE(made.autoFindRect);
    EXPECT_NEAR(made.autoFindRect->y(), 0.55, 0.01) << "kept y up, as the tool gives it";
    // GrabCut took it turned: the red block at the top is what it kept.
    EXPECT_LT(testing_support::pixelAt(**made.maskImage, int(size.width * 0.2), int(size.height * 0.2)).r, 128);
    EXPECT_GT(testing_support::pixelAt(**made.maskImage, int(size.width * 0.2), int(size.height * 0.8)).r, 128);
    EXPECT_EQ((*made.maskImage)->size(), size);

    in.toolType = screen::ToolTypeFace;
    in.faces = std::make_shared<algorithms::FaceBlurManager>();
    in.preview = screen::MainScreenViewController::addBackgroundToImage(
        Image::make(Size(120, 80)), Color(0.5, 0.5, 0.5, 1));
    made = screen::MainScreenViewController::processPreviewImageSelectedOption(in);
    ASSERT_TRUE(made.maskImage);
    ASSERT_TRUE(made.maskImageGreen);
}

// Mode 12's mask is cv::grabCut's answer after its five passes, pixel for
// pixel, on a photo where a single pass answers otherwise.
TEST_F(CropRotate, TheAutoRectangleMaskIsFivePassesOfGrabCut) {
    const cv::Mat photo = cv::imread(testing_support::examplePhotoPath("aloeL.jpg"), cv::IMREAD_COLOR);
    ASSERT_FALSE(photo.empty()) << "install opencv-doc";
    cv::Mat small;
    cv::resize(photo, small, cv::Size(), 320.0 / photo.cols, 320.0 / photo.cols, cv::INTER_AREA);
    const cv::Rect pot(170, 197, 102, 78);  // top-left origin
    constexpr uint64_t kSeed = 0x5eed;
    auto grabCutForeground = [&](int passes) {
        cv::Mat labels, bg, fg;
        cv::theRNG() = cv::RNG(kSeed);
        cv::grabCut(small, labels, pot, bg, fg, passes, cv::GC_INIT_WITH_RECT);
        return cv::Mat(labels & 1);
    };
    const cv::Mat expected = grabCutForeground(5);
    ASSERT_GT(cv::countNonZero(grabCutForeground(1) != expected), 0) << "the photo cannot tell the passes apart";

    screen::MaskInputs in;
    in.toolType = screen::ToolTypeAutoRect;
    in.preview = engine::ImageProcessing::sharedInstance().NSImageFromCVMat(small);
    in.grabcut = std::make_shared<algorithms::GrabCutManager>();
    in.geometry.size = in.preview->size();
    in.geometry.autoRect = Rect(pot.x, small.rows - pot.y - pot.height, pot.width, pot.height);  // y up
    cv::theRNG() = cv::RNG(kSeed);
    const screen::MaskProducts made = screen::MainScreenViewController::processPreviewImageSelectedOption(in);
    ASSERT_TRUE(made.maskImage && *made.maskImage);
    ASSERT_EQ((*made.maskImage)->size(), Size(small.cols, small.rows));
    int differing = 0;
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x)
            differing += (testing_support::pixelAt(**made.maskImage, x, y).r == 0) != (expected.at<uchar>(y, x) == 1);
    EXPECT_EQ(differing, 0);
}

}  // namespace screen_tests

namespace screen_tests {

// The top bar's Crop and Rotate open their panels in the wide column.
TEST_F(CropRotate, TheTopBarOpensTheCropAndRotatePanels) {
    auto barButton = [&](const std::string& title) -> Button* {
        for (QObject* child : o().vwTopContainer->children())
            if (auto* b = dynamic_cast<Button*>(child); b && b->title() == title) return b;
        return nullptr;
    };
    Button* cropButton = barButton("Crop");
    Button* rotateButton = barButton("Rotate");
    ASSERT_NE(cropButton, nullptr);
    ASSERT_NE(rotateButton, nullptr);
    QTest::mouseClick(cropButton, Qt::LeftButton);
    EXPECT_EQ(s().toolType, screen::ToolTypeCrop);
    EXPECT_EQ(o().lblSettingTitle->stringValue(), "CROP");
    EXPECT_EQ(o().vwCrop->superview(), o().scrollContentView);
    EXPECT_DOUBLE_EQ(o().vwRightContainer->frame().width(), 358);
    ASSERT_TRUE(waitFor([&] { return !screen().modeStepsPending(); }));
    EXPECT_FALSE(o().touchDrawView->isHidden());
    EXPECT_GT(o().touchDrawView->getCropRect().width(), 50);
    window->grab().toImage().save(QString::fromStdString(testing_support::artifactPath("crop-panel.png")));
    QTest::mouseClick(rotateButton, Qt::LeftButton);
    EXPECT_EQ(s().toolType, screen::ToolTypeRotate);
    EXPECT_EQ(o().lblSettingTitle->stringValue(), "ROTATE");
    EXPECT_EQ(o().vwRotate->superview(), o().scrollContentView);
    EXPECT_NE(o().vwCrop->superview(), o().scrollContentView);
}

}  // namespace screen_tests

namespace screen_tests {

// Under a ratio, a size whose partner would leave the preview is brought
// to the most that keeps both inside: a width held by the top edge through
// its height, a height held by the right edge through its width. "Photo
// 4X6": m = 0.6666667, sizes computed in single precision and truncated.
TEST_F(CropRotate, UnderARatioASizeThatWouldLeaveThePreviewIsBroughtToTheMostThatFits) {
    enterCrop();
    const Size view = o().imgvwAfterBokesh->frame().size;
    crop()->cropRatioIndex = 3;
    screen().setupViewForCropFilter(false);
    type(o().txtCrop_x, "1");
    type(o().txtCrop_y, "1");
    type(o().txtCrop_height, "50");
    ASSERT_EQ(field(o().txtCrop_width), 75);
    type(o().txtCrop_y, std::to_string(long(view.height) - 100));

    type(o().txtCrop_width, "300");  // a height of 200 would pass the top; 100 points are left
    EXPECT_EQ(field(o().txtCrop_width), 150);
    EXPECT_EQ(field(o().txtCrop_height), 100);
    EXPECT_EQ(o().touchDrawView->getCropRect(), Rect(1, long(view.height) - 100, 150, 100));
    // A height typed just before, not yet applied, is followed by the width.
    o().txtCrop_height->setStringValue("60");
    screen().cropRectValueChangeWithTextFiled(o().txtCrop_height);
    ASSERT_EQ(field(o().txtCrop_width), 90);
    type(o().txtCrop_width, "300");
    EXPECT_EQ(field(o().txtCrop_width), 150);
    EXPECT_EQ(field(o().txtCrop_height), 100);

    type(o().txtCrop_y, "1");
    type(o().txtCrop_width, "75");
    type(o().txtCrop_x, std::to_string(long(view.width) - 100));
    type(o().txtCrop_height, "150");  // a width of 225 would pass the right edge; 100 points are left
    EXPECT_EQ(field(o().txtCrop_width), 99);
    EXPECT_EQ(field(o().txtCrop_height), 66);
    EXPECT_EQ(o().touchDrawView->getCropRect(), Rect(long(view.width) - 100, 1, 99, 66));
}

// Values typed key by key, as the user types them, are taken whole when
// applied and brought to the nearest that fits: not cut to their first
// digits, and a negative position not made positive.
TEST_F(CropRotate, TypedCropValuesAreBroughtToTheNearestThatFits) {
    enterCrop();
    crop()->cropRatioIndex = 0;
    screen().setupViewForCropFilter(false);
    type(o().txtCrop_x, "10");
    type(o().txtCrop_y, "20");
    type(o().txtCrop_width, "100");
    type(o().txtCrop_height, "80");
    const long W = long(o().imgvwAfterBokesh->frame().width()), H = long(o().imgvwAfterBokesh->frame().height());
    struct Case {
        TextField* screen::MainScreenOutlets::*field;
        const char* typed;
        Rect frame;  // after the apply
    };
    using O = screen::MainScreenOutlets;
    const Case cases[] = {
        {&O::txtCrop_width, "99999", Rect(10, 20, W - 10, 80)},
        {&O::txtCrop_x, "-40", Rect(0, 20, W - 10, 80)},
        {&O::txtCrop_width, "50", Rect(0, 20, 50, 80)},
        {&O::txtCrop_x, "99999", Rect(W - 50, 20, 50, 80)},
        {&O::txtCrop_height, "99999", Rect(W - 50, 20, 50, H - 20)},
        {&O::txtCrop_y, "-5", Rect(W - 50, 0, 50, H - 20)},
        {&O::txtCrop_height, "0", Rect(W - 50, 0, 50, 1)},
    };
    for (const Case& c : cases) {
        TextField* f = o().*c.field;
        auto* editor = f->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        QTest::mouseClick(editor, Qt::LeftButton);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        const bool applied = waitFor([&] {
            return crop()->cropRect == c.frame && o().touchDrawView->getCropRect() == c.frame;
        });
        EXPECT_TRUE(applied) << c.typed << ": frame " << crop()->cropRect.x() << "," << crop()->cropRect.y() << " "
                             << crop()->cropRect.width() << "x" << crop()->cropRect.height();
        EXPECT_EQ(f->stringValue(), std::to_string(long(f == o().txtCrop_x       ? c.frame.x()
                                                        : f == o().txtCrop_y     ? c.frame.y()
                                                        : f == o().txtCrop_width ? c.frame.width()
                                                                                 : c.frame.height())))
            << c.typed;
    }
}

// Portrait once more while portrait is set changes nothing: the frame as
// the user left it stays.
TEST_F(CropRotate, PortraitTappedTwiceChangesNothingTheSecondTime) {
    enterCrop();
    crop()->cropRatioIndex = 3;
    screen().setupViewForCropFilter(false);
    screen().btnPortraitTapped(nullptr);
    ASSERT_EQ(crop()->cropOrinetationIndex, 1);
    const Rect portrait = o().touchDrawView->getCropRect();
    EXPECT_GT(portrait.height(), portrait.width());
    type(o().txtCrop_x, "3");
    const Rect moved = o().touchDrawView->getCropRect();
    ASSERT_NE(moved, portrait);
    screen().btnPortraitTapped(nullptr);
    EXPECT_EQ(crop()->cropOrinetationIndex, 1);
    EXPECT_EQ(o().touchDrawView->getCropRect(), moved);
    EXPECT_EQ(crop()->cropRect, moved);
    EXPECT_EQ(o().btnPortraitOrientation->state(), ControlStateValueOn);
    EXPECT_EQ(o().btnLandScapeOrientation->state(), ControlStateValueOff);
}

// After Apply, an orientation change or another ratio first undoes the
// crop: the whole picture is back and the new frame is laid on it.
TEST_F(CropRotate, AfterApplyAnOrientationOrARatioFirstUndoesTheCrop) {
    // The reset does nothing while a render runs or within a second of the last one.
    auto applySquare = [&] {
        crop()->cropRatioIndex = 2;
        screen().setupViewForCropFilter(false);
        screen().btnApplyCropImageTapped(nullptr);
        ASSERT_TRUE(s().isCroppApplied);
        ASSERT_NEAR(s().resizedInputImage->size().width / s().resizedInputImage->size().height, 1.0, 0.02);
        ASSERT_TRUE(waitFor([&] { return !s().isRunningAlgorithm && !s().disableResetCurrentFilter; }));
    };
    auto expectWhole = [&] {
        EXPECT_FALSE(s().isCroppApplied);
        EXPECT_FALSE(o().btnApplyCropEffect->isHidden());
        EXPECT_NEAR(s().resizedInputImage->size().width / s().resizedInputImage->size().height, 1.5, 0.02);
    };
    enterCrop();
    ASSERT_NO_FATAL_FAILURE(applySquare());
    screen().btnPortraitTapped(nullptr);
    expectWhole();
    EXPECT_EQ(crop()->cropOrinetationIndex, 1);

    ASSERT_NO_FATAL_FAILURE(applySquare());
    screen().btnLandscapeTapped(nullptr);
    expectWhole();
    EXPECT_EQ(crop()->cropOrinetationIndex, 0);

    ASSERT_NO_FATAL_FAILURE(applySquare());
    screen().selectCropRatioTapped(nullptr);
    o().tblPopupOptions->selectRow(3);
    expectWhole();
    EXPECT_EQ(crop()->cropRatioIndex, 3);
    EXPECT_EQ(o().txtCropRatio->stringValue(), "Photo 4X6");
}

// Each stepper steps its own field (tags 1 x, 2 y, 3 width, 4 height) and
// the frame follows; after Apply a step first undoes the crop.
TEST_F(CropRotate, TheSteppersStepTheirFieldsAndTheFrameFollows) {
    enterCrop();
    const Rect start = o().touchDrawView->getCropRect();
    auto step = [&](Stepper* stepper, bool up) {
        ASSERT_NE(stepper, nullptr);
        QTest::mouseClick(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, up ? 3 : stepper->height() - 3));
        ASSERT_TRUE(waitFor([&] { return crop()->cropRect == o().touchDrawView->getCropRect(); }));
        QApplication::processEvents();
    };
    EXPECT_EQ(o().stepperCrop_x->tag(), 1);
    EXPECT_EQ(o().stepperCrop_y->tag(), 2);
    EXPECT_EQ(o().stepperCrop_w->tag(), 3);
    EXPECT_EQ(o().stepperCrop_h->tag(), 4);
    step(o().stepperCrop_x, true);
    step(o().stepperCrop_y, true);
    step(o().stepperCrop_w, false);
    step(o().stepperCrop_h, false);
    const Rect expected(long(start.x()) + 1, long(start.y()) + 1, long(start.width()) - 1, long(start.height()) - 1);
    ASSERT_TRUE(waitFor([&] { return o().touchDrawView->getCropRect() == expected; }))
        << testing::PrintToString(o().touchDrawView->getCropRect());
    EXPECT_EQ(crop()->cropRect, expected);
    EXPECT_EQ(field(o().txtCrop_x), long(expected.x()));
    EXPECT_EQ(field(o().txtCrop_height), long(expected.height()));

    screen().btnApplyCropImageTapped(nullptr);
    ASSERT_TRUE(s().isCroppApplied);
    ASSERT_TRUE(waitFor([&] { return !s().isRunningAlgorithm && !s().disableResetCurrentFilter; }));
    step(o().stepperCrop_x, true);
    EXPECT_FALSE(s().isCroppApplied);
}

}  // namespace screen_tests
