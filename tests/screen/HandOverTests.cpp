// The picture the screen hands over is the one on screen: a share after
// the edits were undone or the photo changed renders again rather than
// hand over the last render.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

#include <atomic>
#include <functional>

#include "engine/FocusComposition.h"
#include "engine/Utils.h"
#include "platform/ui/SharingServicePicker.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/CaseNames.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;
using testing_support::PrintTo;

class HandOver : public EditingScreen {
public:
    using EditingScreen::answerSaveChanges;
    using EditingScreen::drop;
    using EditingScreen::o;
    using EditingScreen::path;
    using EditingScreen::s;
    using EditingScreen::screen;
    using EditingScreen::waitFor;
    using EditingScreen::writeBytes;
    using EditingScreen::writePhoto;

    void SetUp() override {
        EditingScreen::SetUp();
        screen().setOutputOpener([](const std::string&) {});
        screen().setExportHook([this] { ++exports; });
    }

    void open(const std::string& photo) {
        drop(photo);
        ASSERT_EQ(s().imageUrl, photo);
    }
    // Shares through the share menu's "Copy Image", as the user does, and
    // gives back what reached the clipboard.
    QImage shareToClipboard() {
        QGuiApplication::clipboard()->clear();
        screen().tryToPerform("btnSocialShareImageTapped:", nullptr);
        if (!waitFor([] { return SharingServicePicker::shownPicker() != nullptr; })) return {};
        QMenu* menu = SharingServicePicker::shownPicker()->menu();
        if (!menu) return {};
        for (QAction* action : menu->actions())
            if (action->text() == "Copy Image") action->trigger();
        menu->hide();
        waitFor([] { return !QGuiApplication::clipboard()->image().isNull(); });
        QApplication::processEvents();
        return QGuiApplication::clipboard()->image();
    }
    // The photo's file as it opens, upright.
    static QImage asOpened(const std::string& photo) {
        ImageRef image = engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(photo);
        return image ? image->bitmap() : QImage();
    }
    // Waits for every render the screen has asked for.
    bool settled() {
        return waitFor([&] {
            return !screen().modeStepsPending() && !screen().maskRequests().isBusy() &&
                   !screen().renderRequests().isBusy();
        });
    }

    // A mid-grey photo, on which a white veil shows.
    std::string greyPhoto() {
        QImage grey(600, 400, QImage::Format_RGB32);
        grey.fill(QColor(120, 120, 120));
        return writeBytes("grey.jpg", testing_support::imageFileBytes(grey, "JPEG"));
    }
    ImageRef shown() const { return o().imgvwAfterBokesh->image(); }
    // A point of a y-up view, in the window, for the mouse.
    QPoint inWindow(const View* view, Point p) const {
        return view->mapTo(window.get(), QPoint(int(std::lround(p.x)), int(std::lround(view->height() - p.y))));
    }
    // The level the window shows at a point of a y-up view.
    int levelOnScreen(const View* view, Point p) const {
        const QPoint at = inWindow(view, p);
        const QColor c = window->grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0);
        return (c.red() + c.green() + c.blue()) / 3;
    }
    static ImageRef composed(const screen::PreviewRenderInputs& in) {
        return engine::composePreviewImage(in.preview, in.mask, in.snapshot, in.overlay);
    }

    std::atomic<int> exports{0};
};

struct StaleCase {
    const char* name;
    // Edits the opened photo one.jpg before the first share.
    std::function<void(HandOver&)> edit;
    // Undoes the edits (or opens another photo); gives the file the picture
    // must now show.
    std::function<std::string(HandOver&)> undo;
};

class StaleShares : public HandOver, public ::testing::WithParamInterface<StaleCase> {};

// The second share hands over the photo as it now stands on screen.
TEST_P(StaleShares, ARenderOfEditsSinceUndoneIsNotHandedOver) {
    const std::string one = writePhoto("one.jpg", 40, 30);
    open(one);
    ASSERT_NO_FATAL_FAILURE(GetParam().edit(*this));
    const QImage first = shareToClipboard();
    ASSERT_FALSE(first.isNull());
    ASSERT_TRUE(s().lastExportedImage);
    const std::string now = GetParam().undo(*this);
    ASSERT_FALSE(HasFatalFailure());
    const QImage expected = asOpened(now);
    ASSERT_GT(meanDifference(first, expected), 10) << "the edit showed in the first share";
    const QImage second = shareToClipboard();
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second.size(), expected.size());
    EXPECT_LT(meanDifference(second, expected), 2) << "the share shows the photo as it is on screen";
    EXPECT_EQ(exports, 2) << "rendered again";
}

INSTANTIATE_TEST_SUITE_P(
    Roads, StaleShares,
    ::testing::Values(
        StaleCase{"another_photo", [](HandOver&) {},
                  [](HandOver& self) {
                      const std::string two = self.writePhoto("two.jpg", 30, 40);
                      self.drop(two);
                      self.answerSaveChanges("Don't Save");
                      EXPECT_EQ(self.s().imageUrl, two);
                      return two;
                  }},
        StaleCase{"flip_undone",
                  [](HandOver& self) {
                      self.screen().btnRotateToolTapped(nullptr);
                      QTest::mouseClick(self.o().btnFlipH, Qt::LeftButton);
                      ASSERT_TRUE(self.s().rotateObject.isFlipH);
                  },
                  [](HandOver& self) {
                      QTest::mouseClick(self.o().btnFlipH, Qt::LeftButton);
                      EXPECT_FALSE(self.s().rotateObject.isFlipH);
                      return self.path("one.jpg");
                  }},
        StaleCase{"turned_back_to_none",
                  [](HandOver& self) {
                      self.screen().btnRotateToolTapped(nullptr);
                      self.screen().btnRotateLeftTapped(nullptr);
                      ASSERT_EQ(self.s().rotateObject.angle, 90);
                  },
                  [](HandOver& self) {
                      self.screen().btnRotateRightTapped(nullptr);
                      EXPECT_EQ(self.s().rotateObject.angle, 0);
                      return self.path("one.jpg");
                  }},
        StaleCase{"reset_all",
                  [](HandOver& self) {
                      self.screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
                      // The oval reports its shape a moment after it is laid.
                      ASSERT_TRUE(self.waitFor([&] { return self.s().maskImage != nullptr; }));
                      self.o().sliderSaturation->setDoubleValue(0);
                      self.screen().handleSliderBlurRegion(nullptr);
                      ASSERT_TRUE(self.settled());
                  },
                  [](HandOver& self) {
                      self.screen().btnResetTapped(nullptr);
                      EXPECT_FALSE(self.s().maskImage);
                      return self.path("one.jpg");
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing changed between two shares: the second hands over the first's render.
TEST_F(HandOver, SharingTwiceRendersOnce) {
    open(writePhoto("one.jpg", 40, 30));
    const QImage first = shareToClipboard(), second = shareToClipboard();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(second, first);
    EXPECT_EQ(exports, 1);
}

// A render that lands while the overlay shape is dragged shows the shape
// where it was: the tool's live picture of it under the pointer stays, and
// the drag's release renders the new place.
TEST_F(HandOver, ARenderLandingDuringAShapeDragLeavesTheShapeUnderThePointer) {
    open(greyPhoto());
    screen().btnOverlayToolTapped(nullptr);
    ASSERT_EQ(s().toolType, screen::ToolTypeOverlay);
    tools::ImageWatermarkView* tool = o().imageWatermarkView;
    ASSERT_TRUE(tool && tool->bgimageView());
    ASSERT_TRUE(waitFor([&] { return s().maskImage && s().overlayImage && settled(); }));
    // A small shape, so that its old and new places do not overlap.
    tool->sliderSizeImage()->setDoubleValue(30);
    tool->tryToPerform("handleSliderSize:", tool->sliderSizeImage());
    ASSERT_TRUE(waitFor([&] { return s().overlayObj && s().overlayObj->percentSize == 30 && settled(); }));
    HeldRenders held(screen(), composed);
    const uint64_t before = screen().renderRequests().lastRequested();
    tool->sliderAlpha()->setDoubleValue(200);
    tool->tryToPerform("handleSliderAlpha:", tool->sliderAlpha());
    ASSERT_TRUE(waitFor([&] { return screen().renderRequests().lastRequested() > before; }));

    // The shape dragged 160 points right by its body; the pointer then rests.
    const Point start = tool->containerRect().center(), end(start.x + 160, start.y);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, inWindow(tool, start));
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(window->windowHandle(), inWindow(tool, Point(start.x + 40 * i, start.y)));
    ASSERT_TRUE(tool->ismouseDragged());
    ASSERT_NEAR(tool->containerRect().center().x, end.x, 1.5);
    const int veiled = levelOnScreen(tool, start);
    ASSERT_GT(veiled, 160) << "the veil over the shape's old place";
    ASSERT_LT(levelOnScreen(tool, end), 135) << "the photo inside the shape";

    held.release();
    ASSERT_TRUE(waitFor([&] { return !screen().renderRequests().isBusy(); }));
    QApplication::processEvents();
    EXPECT_EQ(shown(), s().resizedInputImage) << "the render of the old place stays off the preview";
    EXPECT_FALSE(tool->bgimageView()->isHidden()) << "the live picture stays";
    EXPECT_LT(levelOnScreen(tool, end), 135) << "the shape stays under the pointer";
    EXPECT_GT(levelOnScreen(tool, start), 160);

    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, inWindow(tool, end));
    ASSERT_TRUE(waitFor([&] {
        return settled() && shown() != s().resizedInputImage && tool->bgimageView()->isHidden();
    }));
    EXPECT_LT(levelOnScreen(tool, end), 135) << "the render of the new place";
    EXPECT_GT(levelOnScreen(tool, start), 160);
}

}  // namespace
}  // namespace screen_tests
