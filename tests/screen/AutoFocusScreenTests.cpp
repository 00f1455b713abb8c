// Auto Focus from the screen: strokes painted around a subject in Border
// mode become a mask whose edge follows the subject; the reset and the
// foreground/background segment.

#include "tests/screen/ScreenFixture.h"

#include <QImage>
#include <QTest>

#include <cmath>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "screen/ShellNotifications.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PoolBlocker.h"

namespace screen_tests {

using namespace platform;
using testing_support::pixelAt;

class AutoFocusScreen : public EditingScreen {
protected:
    static constexpr int kW = 480, kH = 320, kRadius = 80;

    void SetUp() override {
        EditingScreen::SetUp();
        ASSERT_TRUE(testing_support::discImage(kW, kH, kRadius).save(QString::fromStdString(path("disc.png"))));
        screen().updateSelectedImageToBeFilteredWithPath(path("disc.png"));
        ASSERT_TRUE(waitFor([&] { return s().resizedInputImage != nullptr; }));
        // As the menu's Border row does it.
        s().menuSelectedIndex = screen::ToolTypeEdge;
        o().tblMenuItems->reloadData();
        screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeEdge);
        // Past the canvas's stroke replay and the brush's second setting.
        ASSERT_TRUE(waitFor([&] { return !screen().modeStepsPending(); }));
    }

    // A closed stroke along the disc's edge.
    void paintRing() { paintCircleOnCanvas(double(kRadius) / kW); }

    // The mask at a point given in fractions of the photo (y from the top).
    int maskAt(double fx, double fy) {
        const Image& m = *s().maskImage;
        return pixelAt(m, int(fx * (m.pixelsWide() - 1)), int(fy * (m.pixelsHigh() - 1))).r;
    }

    // The window resized as the window system does it, the end of the
    // resize reported once the preview has its new size.
    void resizeWindow(double width, double height) {
        const Size before = o().imgvwAfterBokesh->frame().size;
        const Rect f = window->frame();
        window->setFrame(Rect(f.x(), f.y(), width, height), true);
        ASSERT_TRUE(waitFor([&] {
            screen().resizeImageToApsectFit();
            return o().imgvwAfterBokesh->frame().size != before;
        }));
        platform::ui::NotificationCenter::defaultCenter().postNotificationName(screen::kNotificationWindowEndResizing);
    }
    bool settled() {
        return !screen().modeStepsPending() && !screen().autoFocusRequests().isBusy() &&
               !screen().maskRequests().isBusy() && !screen().renderRequests().isBusy();
    }
    // Paints around the disc and applies Auto Focus; waits for its render.
    void applyAutoFocus() {
        o().paintControl->setLineWidth(14);
        paintRing();
        ASSERT_TRUE(s().isAutoFindEgesDrawed);
        QTest::mouseClick(o().btnAutoFocus, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return s().maskImage && settled(); }));
    }
};

TEST_F(AutoFocusScreen, StrokesAroundTheSubjectGiveAMaskAlongItsEdge) {
    // Before any stroke the button does nothing.
    QTest::mouseClick(o().btnAutoFocus, Qt::LeftButton);
    EXPECT_FALSE(s().isAutofindFilterApplied);
    EXPECT_FALSE(s().maskImage);

    o().paintControl->setLineWidth(14);
    paintRing();
    ASSERT_TRUE(s().isAutoFindEgesDrawed);
    QTest::mouseClick(o().btnAutoFocus, Qt::LeftButton);
    EXPECT_TRUE(s().isAutofindFilterApplied);
    ASSERT_TRUE(waitFor([&] { return s().maskImage && !screen().renderRequests().isBusy() &&
                                     !screen().autoFocusRequests().isBusy(); }));
    EXPECT_EQ(s().maskImage->size(), s().resizedInputImage->size());
    EXPECT_EQ(s().maskImageWithEdgeOption, s().maskImage);
    const double r = double(kRadius) / kW, ry = double(kRadius) / kH;
    // In focus (black) inside the edge, background (white) outside it.
    EXPECT_LT(maskAt(0.5, 0.5), 40);
    EXPECT_LT(maskAt(0.5 + 0.7 * r, 0.5), 60);
    EXPECT_LT(maskAt(0.5, 0.5 - 0.7 * ry), 60);
    EXPECT_GT(maskAt(0.5 + 1.3 * r, 0.5), 200);
    EXPECT_GT(maskAt(0.5, 0.5 + 1.3 * ry), 200);
    EXPECT_GT(maskAt(0.05, 0.05), 230);
    // The preview shows the render of that mask.
    EXPECT_NE(o().imgvwAfterBokesh->image(), s().resizedInputImage);
    o().paintView->setHidden(true);
    window->grab().toImage().save(QString::fromStdString(testing_support::artifactPath("auto-focus.png")));
    o().paintView->setHidden(false);

    // The reset: unprocessed preview, no strokes, no mask; sliders render nothing.
    screen().btnResetAutoFindTapped(nullptr);
    EXPECT_FALSE(s().isAutofindFilterApplied);
    EXPECT_FALSE(s().maskImage);
    EXPECT_TRUE(s().arrDrawedPointsForAutoEdgeOption.empty());
    EXPECT_EQ(o().imgvwAfterBokesh->image(), s().resizedInputImage);
    screen().handleSliderBlurRegion(nullptr);
    QTest::qWait(100);
    EXPECT_EQ(o().imgvwAfterBokesh->image(), s().resizedInputImage);
}

// The outline of a half-length portrait ends at the bottom edge: the edge
// closes it, and the subject stays sharp. An outline that halves the photo
// leaves no side the subject's: the user is told to close it.
TEST_F(AutoFocusScreen, AnOutlineEndingAtThePhotosEdgeKeepsTheSubjectInFocus) {
    tools::AKPaintView* canvas = o().paintView;
    canvas->setHidden(false);  // the user's pointer is over it while painting
    o().paintControl->setLineWidth(14);
    const double w = canvas->width(), h = canvas->height();
    const double cx = w / 2, cy = h / 2, r = 1.2 * kRadius * w / kW;
    auto stroke = [&](const std::vector<QPoint>& points) {
        QTest::mousePress(canvas, Qt::LeftButton, {}, points.front());
        for (size_t i = 1; i < points.size(); ++i) QTest::mouseMove(canvas, points[i]);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, points.back());
    };
    // Up from the bottom edge, over the subject, down to the edge again.
    std::vector<QPoint> outline;
    for (double y = h + 5; y > cy; y -= 6) outline.emplace_back(int(cx - r), int(y));
    for (int i = 0; i <= 36; ++i) {
        const double a = M_PI + i * M_PI / 36;
        outline.emplace_back(int(cx + r * std::cos(a)), int(cy + r * std::sin(a)));
    }
    for (double y = cy; y < h + 5; y += 6) outline.emplace_back(int(cx + r), int(y));
    stroke(outline);
    ASSERT_TRUE(s().isAutoFindEgesDrawed);
    QTest::mouseClick(o().btnAutoFocus, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return s().maskImage && !screen().renderRequests().isBusy() &&
                                     !screen().autoFocusRequests().isBusy(); }));
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_LT(maskAt(0.5, 0.5), 40) << "the subject is in focus";
    EXPECT_GT(maskAt(0.05, 0.5), 200);
    EXPECT_GT(maskAt(0.95, 0.9), 200);
    EXPECT_GT(maskAt(0.5, 0.05), 200);
    canvas->setHidden(true);
    window->grab().toImage().save(QString::fromStdString(testing_support::artifactPath("auto-focus-edge.png")));

    // A stroke from the top edge to the bottom one through the middle.
    screen().btnResetAutoFindTapped(nullptr);
    ASSERT_TRUE(waitFor([&] { return !screen().modeStepsPending(); }));  // the canvas's stroke replay
    canvas->setHidden(false);
    std::vector<QPoint> across;
    for (double y = -5; y < h + 5; y += 6) across.emplace_back(int(cx), int(y));
    stroke(across);
    QTest::mouseClick(o().btnAutoFocus, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->text().toStdString(), "Can't apply Auto Focus");
    EXPECT_NE(shownAlert()->informativeText().indexOf("all the way around the subject"), -1)
        << shownAlert()->informativeText().toStdString();
    EXPECT_FALSE(s().maskImage);
}

TEST_F(AutoFocusScreen, TheBackgroundSegmentErasesAndTheForegroundPaints) {
    QTest::mouseClick(o().btnBackground, Qt::LeftButton);
    EXPECT_TRUE(o().paintControl->eraser());
    EXPECT_EQ(o().btnBackground->state(), platform::ui::ControlStateValueOn);
    EXPECT_EQ(o().btnForground->state(), platform::ui::ControlStateValueOff);
    QTest::mouseClick(o().btnForground, Qt::LeftButton);
    EXPECT_FALSE(o().paintControl->eraser());
    EXPECT_EQ(o().btnForground->state(), platform::ui::ControlStateValueOn);
}

// An Auto Focus that could not separate the subject applied nothing: a
// resize and a return to Border mode do not run it again, alert and all,
// and the renders of the mode show their progress again.
TEST_F(AutoFocusScreen, AFailedAutoFocusIsNotRunAgainByItself) {
    tools::AKPaintView* canvas = o().paintView;
    canvas->setHidden(false);  // the user's pointer is over it while painting
    o().paintControl->setLineWidth(14);
    // A stroke across the photo from edge to edge: no side is the subject's.
    const int x = canvas->width() / 2;
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(x, -5));
    for (int y = 1; y < canvas->height() + 5; y += 6) QTest::mouseMove(canvas, QPoint(x, y));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(x, canvas->height() + 5));
    QTest::mouseClick(o().btnAutoFocus, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    ASSERT_EQ(shownAlert()->text().toStdString(), "Can't apply Auto Focus");
    dismissAlerts();
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_FALSE(s().isAutofindFilterApplied);
    const uint64_t runs = screen().autoFocusRequests().lastRequested();

    ASSERT_NO_FATAL_FAILURE(resizeWindow(1000, 600));
    ASSERT_TRUE(waitFor([&] { return settled(); }));  // past the strokes' replay at the new size
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeEdge);
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(screen().autoFocusRequests().lastRequested(), runs) << "run again by itself";
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_FALSE(s().isAutofindFilterApplied);
}

// The result of an Auto Focus asked for in Border mode belongs to nothing
// once another mode is on screen: it is dropped, and the edge mode's mask
// stays as it was.
TEST_F(AutoFocusScreen, AResultArrivingAfterAModeSwitchIsDropped) {
    o().paintControl->setLineWidth(14);
    paintRing();
    const ImageRef edgeMask = s().maskImageWithEdgeOption;
    {
        testing_support::PoolBlocker busy;
        QTest::mouseClick(o().btnAutoFocus, Qt::LeftButton);
        ASSERT_TRUE(screen().autoFocusRequests().isBusy());
        screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    }
    ASSERT_TRUE(waitFor([&] { return s().maskImage && settled(); }));
    EXPECT_EQ(s().toolType, screen::ToolTypeCircular);
    EXPECT_EQ(s().maskImageWithEdgeOption, edgeMask);
    // The oval's mask: in focus at the middle and at a side of the oval
    // that lies outside the disc.
    EXPECT_LT(maskAt(0.5, 0.5), 40);
    EXPECT_LT(maskAt(0.25, 0.5), 40);
    EXPECT_EQ(shownAlert(), nullptr);
}

// An applied Auto Focus is made again for the strokes at the preview's new
// size after a resize.
TEST_F(AutoFocusScreen, AnAppliedAutoFocusIsMadeAgainAfterAResize) {
    ASSERT_NO_FATAL_FAILURE(applyAutoFocus());
    ASSERT_TRUE(s().isAutofindFilterApplied);
    const ImageRef matte = s().maskImage;
    const uint64_t runs = screen().autoFocusRequests().lastRequested();
    ASSERT_NO_FATAL_FAILURE(resizeWindow(1000, 600));
    ASSERT_TRUE(waitFor([&] { return screen().autoFocusRequests().lastRequested() > runs && settled(); }));
    EXPECT_TRUE(s().isAutofindFilterApplied);
    ASSERT_NE(s().maskImage, matte);
    EXPECT_EQ(s().maskImage, s().maskImageWithEdgeOption);
    EXPECT_EQ(s().maskImage->size(), s().resizedInputImage->size());
    EXPECT_LT(maskAt(0.5, 0.5), 40);
    EXPECT_GT(maskAt(0.05, 0.05), 230);
    EXPECT_NE(o().imgvwAfterBokesh->image(), s().resizedInputImage) << "and rendered";
}

}  // namespace screen_tests
