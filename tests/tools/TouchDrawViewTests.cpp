/*
 * Drives a host view through the ToolHost fixture, by direct calls and by simulated pointer input,
 * and checks its overlays, strokes, delegate reports and geometry copies. A builder puts up an
 * overlay and sets the state at once, while the overlay's first report reaches the delegate later
 * through the host, so tests wait with waitUntil or spin before they count calls. Strokes gather
 * moves in groups of four before a curve and its matrix marks appear. Host points run y up and
 * image rows run downwards, so pixel checks flip y.
 */
#include "tests/tools/ToolFixture.h"

#include <QPointer>

#include <cmath>
#include <future>
#include <limits>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/NotificationCenter.h"
#include "tools/FocusMasks.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace tools;
using testing_support::pixelAt;
using tools_tests::ToolHost;

namespace {

// Centre (200, 150), the point from which the mask test works out its drag and its sample pixels.
const Rect kOval(100, 75, 200, 150);
// Both bands are centred on y = 150 (40 + 220 / 2 and 90 + 120 / 2), with the inner one inside the
// outer. They start at x = -10, so rects that reach past the host's left edge are accepted too.
const Rect kOuter(-10, 40, 420, 220), kInner(-10, 90, 420, 120);

}  // namespace

TEST_F(ToolHost, StartsEmptyInStateFourteen) {
    EXPECT_EQ(host->currentState(), 14);
    EXPECT_EQ(host->brushSize(), 10);
    EXPECT_TRUE(host->plusPath().isEmpty());
    EXPECT_TRUE(host->subviews().empty());
}

// Covers the life of an overlay: replaced by a builder of its own kind, left alone by a builder of
// another kind, and removed by clear. Old views may outlive the call that drops them, so their end
// is waited for.
TEST_F(ToolHost, BuildersReplaceOnlyTheirOwnKindAndClearRemovesEverything) {
    host->drawOval(kOval);
    // A QPointer turns null when its object is destroyed, so the test can watch the old view go
    // without holding a dangling pointer.
    QPointer<OvelView> first = host->oval();
    host->updateLineRectOuterFrame(kOuter, kInner, 3);
    QPointer<LineRectView> band = host->lineRectvw();
    EXPECT_EQ(host->currentState(), 3);
    host->drawOval(Rect(10, 10, 100, 100));
    EXPECT_EQ(host->currentState(), 2);
    EXPECT_EQ(host->rectangle(), Rect(10, 10, 100, 100));
    EXPECT_NE(host->oval(), first.data());
    EXPECT_EQ(host->lineRectvw(), band.data());  // the band stays
    ASSERT_TRUE(waitUntil([&] { return first.isNull() && delegate.count("oval") && delegate.count("band"); }));
    // Gives a late report from the replaced oval time to arrive; without this pause the counts of
    // 1 below could pass too early.
    spin(100);
    EXPECT_TRUE(first.isNull());  // the old oval is gone
    EXPECT_EQ(delegate.count("oval"), 1);  // only the new oval's first report
    EXPECT_EQ(delegate.count("band"), 1);
    EXPECT_EQ(host->getOvalRect(), Rect(10, 10, 100, 100));

    host->setOvalRectFrameAfterDelay(Rect(20, 30, 120, 90));
    EXPECT_EQ(host->getOvalRect(), Rect(20, 30, 120, 90));
    // 20 + 120 / 2 = 80 and 30 + 90 / 2 = 75. The centre follows the overlay's new frame, while
    // the stored rectangle checked next still holds what the builder was given.
    EXPECT_EQ(host->getOvalCenterPoint(), Point(80, 75));
    EXPECT_EQ(host->rectangle(), Rect(10, 10, 100, 100));

    // A state that no builder here has set, so the return to 14 shows that clear resets the state
    // whatever it was.
    host->setCurrentState(8);
    host->clear();
    EXPECT_EQ(host->currentState(), 14);
    EXPECT_EQ(host->getOvalRect(), RectZero);
    EXPECT_EQ(host->getOvalCenterPoint(), PointZero);
    EXPECT_EQ(host->getLineRectOuterRect(), RectZero);
    EXPECT_EQ(host->getLineRectInnerRect(), RectZero);
    EXPECT_EQ(host->getLineRectCenterPoint(), PointZero);
    EXPECT_EQ(host->rectangle(), Rect(10, 10, 100, 100));  // kept
    EXPECT_TRUE(waitUntil([&] { return band.isNull(); }));
    EXPECT_TRUE(host->subviews().empty());
}

TEST_F(ToolHost, TheBandSetUpAgainTakesBothRectsAndWithoutABandDoesNothing) {
    host->setLineRectFrameAfterDelay(kOuter, kInner);  // no band: nothing
    EXPECT_EQ(host->lineRectvw(), nullptr);
    host->updateLineRectOuterFrame(kOuter, kInner, 4);
    EXPECT_EQ(host->lineRectvw()->lineType(), 4);
    // The band is told the host's frame as its container when it is built.
    EXPECT_EQ(host->lineRectvw()->countainerFrame(), host->frame());
    host->setLineRectFrameAfterDelay(Rect(0, 50, 400, 200), Rect(0, 100, 400, 100));
    EXPECT_EQ(host->getLineRectOuterRect(), Rect(0, 50, 400, 200));
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(0, 100, 400, 100));
    // 0 + 400 / 2 = 200 and 50 + 200 / 2 = 150; the inner rect has the same centre.
    EXPECT_EQ(host->getLineRectCenterPoint(), Point(200, 150));
}

TEST_F(ToolHost, ForwardsTheOverlaysReportsAndNothingWithoutADelegate) {
    host->drawOval(kOval);
    host->updateLineRectOuterFrame(kOuter, kInner, 3);
    // The builders' own delayed reports must be in before the record is emptied, or they would be
    // counted together with the direct calls below.
    ASSERT_TRUE(waitUntil([&] { return delegate.count("oval") && delegate.count("band"); }));
    delegate.clear();
    host->ovalPositionChanged();
    host->lineRectPositionChanged();
    EXPECT_EQ(delegate.count("oval"), 1);
    EXPECT_EQ(delegate.count("band"), 1);
    // With no delegate the host must drop reports, whether they come from a direct call or from an
    // overlay handling a real release. The band count therefore stays at the 1 recorded before.
    host->setDelegate(nullptr);
    host->ovalPositionChanged();
    press({5, 5});  // on the band overlay, which reports on release
    release({5, 5});
    EXPECT_EQ(delegate.count("band"), 1);
}

TEST_F(ToolHost, PressesOnTheHostItselfReachTheDelegate) {
    host->setCurrentState(12);
    press({30, 40});
    moveTo({60, 80});
    release({60, 80});
    EXPECT_EQ(host->startPoint(), Point(30, 40));
    EXPECT_EQ(delegate.count("began"), 1);
    // Just a lower bound, as the test does not rely on how many move events are delivered for one
    // moveTo.
    EXPECT_GE(delegate.count("moved"), 1);
    EXPECT_EQ(delegate.count("ended"), 1);
    EXPECT_EQ(host->currentState(), 12);

    host->drawOval(kOval);  // the oval now covers the host and takes the presses
    // Forgets the first gesture, so the zeros below speak for the press on the oval alone.
    delegate.calls.clear();
    press({30, 40});
    release({30, 40});
    EXPECT_EQ(delegate.count("began"), 0);
    EXPECT_EQ(delegate.count("ended"), 0);
}

TEST_F(ToolHost, PostsPointerInAndOutAsThePointerCrossesItEvenWhileHidden) {
    int in = 0, out = 0;
    auto& centre = ui::NotificationCenter::defaultCenter();
    ui::Observation a = centre.addObserver("notificationMouseIn", [&](const ui::Notification&) { ++in; });
    ui::Observation b = centre.addObserver("notificationMouseout", [&](const ui::Notification&) { ++out; });
    // A smaller host inside the window, so the pointer can leave it.
    host->setFrame(Rect(50, 50, 300, 200));
    host->drawOval(Rect(50, 50, 100, 100));  // an overlay under the pointer does not hide the crossing
    QWindow* w = window.windowHandle();
    // Parks the pointer outside first (x = 10 is left of the host's 50), so that the move to (150,
    // 150) is a true crossing.
    QTest::mouseMove(w, QPoint(10, 10));
    QTest::mouseMove(w, QPoint(150, 150));
    QApplication::processEvents();
    EXPECT_EQ(in, 1);
    EXPECT_EQ(out, 0);
    // (200, 160) is still inside and must not count as another entry; x = 390 is beyond the right
    // edge at 50 + 300 = 350 and counts as the exit.
    QTest::mouseMove(w, QPoint(200, 160));
    QTest::mouseMove(w, QPoint(390, 290));
    QApplication::processEvents();
    EXPECT_EQ(in, 1);
    EXPECT_EQ(out, 1);

    // The screen hides the host when the pointer leaves; coming back still tells.
    host->setHidden(true);
    QTest::mouseMove(w, QPoint(150, 150));
    QApplication::processEvents();
    EXPECT_EQ(in, 2);

    // A host taken off its superview is no longer watched.
    host->setHidden(false);
    // The pointer leaves before the host is removed, so the move back would raise the count to 3
    // if the host were still watched.
    QTest::mouseMove(w, QPoint(390, 290));
    host->removeFromSuperview();
    QTest::mouseMove(w, QPoint(150, 150));
    QApplication::processEvents();
    EXPECT_EQ(in, 2);
    // Off its superview, the host is deleted by the test itself, and the fixture's pointer is
    // cleared so that it does not keep a deleted address.
    delete host;
    host = nullptr;
}

// Follows one stroke of tool 8 through its three results: the path, the label matrix and the
// stroke image. Both matrices must be set up before the press for the stamps to have somewhere to
// go.
TEST_F(ToolHost, EdgeStrokesAppendOneCurveEveryFourMovesAndStampBothMatrices) {
    ImageRef preview = Image::make(Size(kW, kH), Color::white());
    ASSERT_NE(preview, nullptr);
    host->setToolType(8);
    host->initForgroundBackgroundSetup(*preview);
    // The matrix goes in with four channels and is read back with three, as the type check below
    // shows. OpenCV's zeros takes rows before columns, whereas cv::Size takes the width first.
    host->resetStrokeImage(cv::Mat::zeros(int(kH), int(kW), CV_8UC4));
    ASSERT_EQ(host->getForgroundBackgroundImage().size(), cv::Size(int(kW), int(kH)));
    ASSERT_EQ(host->getForgroundBackgroundImage().type(), CV_32SC1);
    ASSERT_EQ(host->copyStrokeImage().type(), CV_8UC3);

    press({100, 100});
    const Point moves[] = {{110, 100}, {120, 105}, {130, 110}, {140, 120}};
    for (int i = 0; i < 3; ++i) moveTo(moves[i]);
    EXPECT_TRUE(host->minusPath().isEmpty());  // three moves: no curve yet
    moveTo(moves[3]);
    release(moves[3]);
    EXPECT_FALSE(host->minusPath().isEmpty());
    EXPECT_TRUE(host->plusPath().isEmpty());
    EXPECT_EQ(host->minusPath().currentPoint(), Point(130, 112.5));  // midway between the 2nd and 4th moves

    const cv::Mat labels = host->getForgroundBackgroundImage(), stroke = host->copyStrokeImage();
    // The row comes first in at(), and label rows are the host's y unflipped, unlike the disc rows
    // below. With brush size 10 the square reaches 5 each way from (140, 120): rows 115 to 125 and
    // columns 135 to 145, so row 126 is just outside.
    EXPECT_EQ(labels.at<int32_t>(120, 140), 1);  // the 11 × 11 square at the fourth point
    EXPECT_EQ(labels.at<int32_t>(125, 145), 1);
    EXPECT_EQ(labels.at<int32_t>(126, 140), 0);
    EXPECT_EQ(labels.at<int32_t>(100, 110), 0);  // earlier points set no labels
    for (const Point& p : moves) {  // a grey disc per move, y flipped to rows
        cv::Vec3b c = stroke.at<cv::Vec3b>(int(kH - p.y), int(p.x));
        EXPECT_EQ(c, cv::Vec3b(128, 128, 128)) << p.x;
    }
    EXPECT_EQ(stroke.at<cv::Vec3b>(10, 10), cv::Vec3b(0, 0, 0));

    // The background stroke shows in red at 0.3.
    QImage shot = host->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    // Samples the third move, (130, 110), with y turned into a row from the top. An opacity of 0.3
    // gives an alpha near 0.3 × 255 = 76, well within the bounds of 40 and 120.
    testing_support::Rgba red = pixelAt(shot, 130, int(kH - 110));
    EXPECT_GT(red.r, 40);
    EXPECT_LT(red.a, 120);
    EXPECT_GT(red.a, 40);
}

TEST_F(ToolHost, AStrokeWithoutItsMatricesIsOnlyDrawn) {
    host->setToolType(0);
    // Eight moves make two full groups of four, so the stamping step is reached while both
    // matrices are still empty. It must skip them and still extend the path.
    EXPECT_NO_THROW({
        press({50, 50});
        for (double x : {60, 70, 80, 90, 100, 110, 120, 130}) moveTo({x, 50});
        release({130, 50});
    });
    EXPECT_FALSE(host->plusPath().isEmpty());
    EXPECT_TRUE(host->getForgroundBackgroundImage().empty());
    EXPECT_TRUE(host->copyStrokeImage().empty());
    QImage shot = host->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    // 0.7 × 255 is about 178, so 100 leaves room for antialiasing.
    EXPECT_GT(pixelAt(shot, 90, int(kH - 50)).g, 100);  // green at 0.7
    host->clear();
    EXPECT_TRUE(host->plusPath().isEmpty());
}

TEST_F(ToolHost, UnusableGeometryPutsUpNothingAndChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // One rect for each way to be unusable: zero width, negative width, an origin that is not a
    // number, infinite width, and a finite but enormous origin or height.
    const Rect bad[] = {{10, 10, 0, 50}, {10, 10, -40, 50}, {nan, 10, 50, 50}, {10, 10, inf, 50},
                        {1e300, 0, 50, 50}, {0, 0, 50, 1e300}};
    // Each builder must refuse the rect before it touches anything, so there is neither an overlay
    // nor a change from state 14.
    for (const Rect& r : bad) {
        host->drawOval(r);
        host->updateLineRectOuterFrame(r, kInner, 3);
        host->drawLineRect(r, 4);
        host->drawRectangle(r);
        EXPECT_EQ(host->oval(), nullptr);
        EXPECT_EQ(host->lineRectvw(), nullptr);
        EXPECT_EQ(host->currentState(), 14);
    }
    host->drawOval(kOval);
    host->updateLineRectOuterFrame(kOuter, kInner, 3);
    // The same rects against overlays that are already up, given through the host and directly to
    // the overlays' own setFrame. The last good geometry has to survive both routes.
    for (const Rect& r : bad) {
        host->setOvalRectFrameAfterDelay(r);
        host->setLineRectFrameAfterDelay(kOuter, r);  // the sharp band stays
        host->setLineRectFrameAfterDelay(r, kInner);
        host->oval()->setFrame(r);
        host->lineRectvw()->setFrame(r);
    }
    EXPECT_EQ(host->getOvalRect(), kOval);
    EXPECT_EQ(host->getLineRectOuterRect(), kOuter);
    EXPECT_EQ(host->getLineRectInnerRect(), kInner);

    // A band with an unusable sharp band derives its own.
    host->updateLineRectOuterFrame(Rect(0, 100, 400, 100), Rect(nan, 0, 1, 1), 3);
    // The derived inner band is the middle half of the outer one: 100 / 4 = 25 is taken off at
    // each side, giving y = 125 and height 50.
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(0, 125, 400, 50));

    // Strokes: no image, an empty matrix and wild points are no-ops.
    host->setToolType(8);
    host->initForgroundBackgroundSetup(Image());
    host->resetStrokeImage(cv::Mat());
    EXPECT_TRUE(host->getForgroundBackgroundImage().empty());
    host->initForgroundBackgroundSetup(*Image::make(Size(40, 30)));
    host->touchStarted({nan, 0});
    // Alternates infinite and enormous x values over two groups of four. Converting such a double
    // to int is undefined in C++, so these points have to be dropped before any matrix index is
    // computed.
    for (int i = 0; i < 8; ++i) host->touchMoved({i % 2 ? inf : 1e300, -1e300});
    // These values do fit an int, so here it is the clipping to the 40 × 30 matrix that is tested.
    for (int i = 0; i < 8; ++i) host->touchMoved({-5000, 1e6});  // far outside the matrices
    EXPECT_EQ(cv::countNonZero(host->getForgroundBackgroundImage()), 0);
}

TEST_F(ToolHost, TheGeometryCopyHoldsEveryOverlayAndPath) {
    host->drawOval(kOval);
    host->updateLineRectOuterFrame(kOuter, kInner, 4);
    host->setToolType(0);
    host->touchStarted({10, 10});
    for (double x : {20, 30, 40, 50}) host->touchMoved({x, 10});
    ToolGeometry g = host->geometrySnapshot();
    EXPECT_EQ(g.size, Size(kW, kH));
    // The band builder left state 4; choosing tool 0 and starting the stroke makes it 0.
    EXPECT_EQ(g.currentState, 0);
    EXPECT_EQ(g.ovalRect, kOval);
    EXPECT_EQ(g.lineOuter, kOuter);
    EXPECT_EQ(g.lineInner, kInner);
    // A kind of overlay that was not built appears in the copy as the zero rect.
    EXPECT_EQ(g.blendOuter, RectZero);
    EXPECT_FALSE(g.plusPath.isEmpty());
    EXPECT_TRUE(g.minusPath.isEmpty());
    host->clear();
    EXPECT_FALSE(g.plusPath.isEmpty());  // a copy, not a view of the host
}

TEST(ToolHostHelpers, TouchedRectsSpanTheirTwoPointsScaled) {
    // The order of the points does not matter: x spans 10 to 30 and y spans 40 to 80, so the
    // origin is (10, 40) and the size 20 × 40.
    EXPECT_EQ(TouchDrawView::getTouchedRect({30, 40}, {10, 80}), Rect(10, 40, 20, 40));
    // x and width are doubled, y and height halved: 10 × 2, 40 × 0.5, 20 × 2, 40 × 0.5.
    EXPECT_EQ(TouchDrawView::getTouchedRect({30, 40}, {10, 80}, 2, 0.5), Rect(20, 20, 40, 20));
    TouchDrawView host(Rect(0, 0, 100, 50));
    EXPECT_EQ(host.getTouchedRectWithImageSize({200, 100}), RectZero);  // from (0, 0) to the unset end
    host.drawRectangle(Rect(1, 2, 3, 4));
    EXPECT_EQ(host.currentState(), 12);
    EXPECT_EQ(host.getRectFroAutoBlurOption(), Rect(1, 2, 3, 4));
}

// A mask task queued with the geometry copy draws the oval where it was
// when queued, however the user drags the oval while the task waits.
TEST_F(ToolHost, AMaskTaskDrawsTheGeometryCopiedWhenItWasQueued) {
    host->drawOval(kOval);
    // Lets the builder's delayed work pass, so that the drag alone moves the oval after the copy
    // is made.
    spin(80);
    const ToolGeometry queued = host->geometrySnapshot();
    // A gate for the task: it waits until the drag is over, which fixes the order of the two
    // threads without relying on timing.
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    std::promise<ImageRef> result;
    std::future<ImageRef> mask = result.get_future();
    // The task works on its own copy of the geometry and does not touch the host, which the main
    // thread is changing meanwhile.
    platform::dispatch::globalQueue().async([queued, started, &result] {
        started.wait();
        result.set_value(FocusMasks::maskImageWithOval(queued));
    });

    drag({kOval.midX(), kOval.midY()}, {kOval.midX() + 80, kOval.midY() + 40});
    ASSERT_EQ(host->getOvalRect(), kOval.offsetBy(80, 40));
    go.set_value();
    ImageRef image = mask.get();
    ASSERT_TRUE(image);

    // Rows from the top: y up in host points.
    auto grey = [&](Point p) { return pixelAt(*image, int(p.x), int(kH - 1 - p.y)).r; };
    EXPECT_LT(grey({kOval.midX(), kOval.midY()}), 10);               // the queued oval's centre: sharp
    // (320, 210) lies outside the queued oval, whose right edge is x = 300, but inside the dragged
    // one centred on (280, 190). A bright pixel here therefore proves that the old geometry was
    // drawn.
    EXPECT_GT(grey({kOval.midX() + 120, kOval.midY() + 60}), 245);   // where the oval went: background
    // The host's own mask follows the oval it shows now.
    ImageRef now = host->maskImageWithOval();
    ASSERT_TRUE(now);
    EXPECT_LT(pixelAt(*now, int(kOval.midX() + 80), int(kH - 1 - kOval.midY() - 40)).r, 10);
}

namespace {

const Rect kCrop(100, 80, 200, 140), kBox(60, 50, 150, 100);

}  // namespace

// Takes the crop frame and the auto rectangle through building, delayed steps, replacement and
// clear, and checks that the two kinds do not disturb each other.
TEST_F(ToolHost, CropAndAutoRectangleBuildersGettersAndClear) {
    EXPECT_EQ(host->getCropRect(), RectZero);
    EXPECT_EQ(host->getAutoRect(), RectZero);

    // Taken before the builder runs, so the measured time cannot come out shorter than the real
    // delay.
    const qint64 made = delegate.now();
    host->drawCropRect(kCrop);
    EXPECT_EQ(host->currentState(), 6);
    EXPECT_EQ(host->rectangle(), kCrop);
    ASSERT_NE(host->cropRectvw(), nullptr);
    EXPECT_EQ(host->getCropRect(), kCrop);
    // The delayed set-up step puts back the rectangle and shows the frame.
    host->cropRectvw()->setHidden(true);
    // Hidden and moved away on purpose: if both are undone without a further call, the delayed
    // step did it.
    host->cropRectvw()->setFrame(Rect(10, 10, 60, 60));
    ASSERT_TRUE(waitUntil([&] { return host->getCropRect() == kCrop && !host->cropRectvw()->isHidden(); }));
    EXPECT_GE(delegate.now() - made, 50);
    ASSERT_TRUE(waitUntil([&] { return delegate.count("crop") == 1; }));  // the new frame's own report
    host->cropRectPositionChanged();
    EXPECT_EQ(delegate.count("crop"), 2);  // at once

    // Unlike setOvalRectFrameAfterDelay, this updates the stored rectangle as well as the
    // overlay's frame.
    host->setCropRectFrame(Rect(50, 40, 120, 90));
    EXPECT_EQ(host->rectangle(), Rect(50, 40, 120, 90));
    EXPECT_EQ(host->getCropRect(), Rect(50, 40, 120, 90));

    const qint64 boxMade = delegate.now();
    host->drawAutoRect(kBox);
    EXPECT_EQ(host->currentState(), 12);
    EXPECT_EQ(host->rectangle(), kBox);
    EXPECT_EQ(host->getAutoRect(), kBox);
    EXPECT_EQ(host->getCropRect(), Rect(50, 40, 120, 90));  // the crop frame stays
    EXPECT_EQ(host->geometrySnapshot().autoRect, kBox);
    // Its own report after 0.05 s, handed on 0.2 s after that.
    ASSERT_TRUE(waitUntil([&] { return delegate.count("auto") == 1; }));
    // 50 ms until the overlay reports plus 200 ms until the host hands it on makes at least 250
    // ms.
    EXPECT_GE(delegate.at["auto"][0] - boxMade, 250);

    // A second one replaces the first.
    QPointer<AutoRectView> first = host->autoRectvw();
    host->drawAutoRect(Rect(20, 20, 80, 80));
    EXPECT_NE(host->autoRectvw(), first.data());
    EXPECT_EQ(host->getAutoRect(), Rect(20, 20, 80, 80));
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));

    QPointer<CropRectView> crop = host->cropRectvw();
    host->clear();
    EXPECT_EQ(host->currentState(), 14);
    EXPECT_EQ(host->getCropRect(), RectZero);
    EXPECT_EQ(host->getAutoRect(), RectZero);
    EXPECT_EQ(host->geometrySnapshot().autoRect, RectZero);
    EXPECT_EQ(host->rectangle(), Rect(20, 20, 80, 80));  // kept
    EXPECT_TRUE(waitUntil([&] { return crop.isNull(); }));
    EXPECT_TRUE(host->subviews().empty());

    // Without a frame only the rectangle is stored; unusable rects change nothing.
    host->setCropRectFrame(kCrop);
    EXPECT_EQ(host->rectangle(), kCrop);
    EXPECT_EQ(host->cropRectvw(), nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // After the valid rect above, these must leave the rectangle at kCrop, put up no view and keep
    // state 14.
    for (const Rect& r : {Rect(10, 10, 0, 50), Rect(10, 10, 50, -5), Rect(nan, 0, 50, 50)}) {
        host->drawCropRect(r);
        host->drawAutoRect(r);
        host->setCropRectFrame(r);
    }
    EXPECT_EQ(host->currentState(), 14);
    EXPECT_EQ(host->rectangle(), kCrop);
    EXPECT_TRUE(host->subviews().empty());
    spin(100);  // the pending set-up steps find no frame
}

TEST_F(ToolHost, WithACropFrameOrAutoRectangleUpPressesReachTheOverlayNotTheHost) {
    host->drawAutoRect(kBox);
    press({300, 250});  // outside the rectangle, still on its overlay
    release({300, 250});
    host->drawCropRect(kCrop);
    press({20, 20});
    release({20, 20});
    EXPECT_EQ(delegate.count("began"), 0);
    EXPECT_EQ(delegate.count("ended"), 0);
    // The host records its start point on a press, so a start still at zero confirms that neither
    // press got through to it.
    EXPECT_EQ(host->startPoint(), PointZero);
}
