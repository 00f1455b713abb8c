// The filter paint view under real mouse events: dabs on the visible image
// and the mask, the bounds hook, the reset, and dirty-rectangle updates.

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>

#include "platform/filters/Filter.h"
#include "platform/ui/Window.h"
#include "tests/support/Fixtures.h"
#include "tools/CIMicroPaintView.h"

using namespace platform;
using namespace platform::ui;
using platform::filters::FilterImage;
using testing_support::pixelAt;
using testing_support::Rgba;
using tools::CIMicroPaintView;

namespace {

// Width and height differ, so a test that mixed up the axes would read the wrong pixels. Both fit
// inside the 160 by 120 window.
constexpr int kW = 100, kH = 80;

// Gives each test a fresh, already drawn view in an exposed window. Its helpers take points with y
// counted up from the bottom edge, while Qt's mouse positions and the picture rows count down from
// the top.
class MicroPaint : public ::testing::Test {
protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        view = new CIMicroPaintView(Rect(0, 0, kW, kH));
        window.contentView()->addSubview(view);
        view->display();  // the first drawing makes the accumulators
        // A fatal failure here keeps the test body from running, so the tests can use the
        // accumulator without checking it first.
        ASSERT_TRUE(view->imageAccumulator());
    }
    // Flips y with the fixed kH, so (20, 20) becomes (20, 60). This fits only while the view is 80
    // high, which is why the resize test clicks before it changes the size.
    static QPoint at(double x, double y) { return QPoint(int(x), int(kH - y)); }
    // Takes the height from the current frame, so it stays right after a resize: y 20 is row 59 at
    // height 80 and row 89 at height 110.
    Rgba shownAt(double x, double y) const {
        return pixelAt(*view->shownPicture(), int(x), int(view->frame().height()) - 1 - int(y));
    }
    // The mask is dereferenced unchecked, so call this only once one exists; before the first dab
    // there is none.
    Rgba maskAt(double x, double y) const {
        ImageRef mask = view->maskImageGenerated();
        return pixelAt(*mask, int(x), mask->pixelsHigh() - 1 - int(y));
    }

    Window window{Rect(100, 100, 160, 120), BorderlessWindowMask};
    CIMicroPaintView* view = nullptr;
};

constexpr Rgba kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

TEST_F(MicroPaint, EachEventLaysADabOnTheImageAndWhiteOnTheMask) {
    EXPECT_FALSE(view->maskImageGenerated());
    EXPECT_EQ(shownAt(30, 40), kWhite);
    QTest::mousePress(view, Qt::LeftButton, {}, at(30, 40));
    QTest::mouseMove(view, at(60, 40));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(60, 40));
    for (double x : {30.0, 60.0}) {
        SCOPED_TRACE(x);
        // Brush colour at the centre, fading out by radius 10.
        Rgba centre = shownAt(x, 40);
        EXPECT_LT(centre.r, 100);  // mixed in linear light
        EXPECT_EQ(centre.a, 255);
        EXPECT_GT(shownAt(x + 7, 40).r, centre.r);
        // One point past the radius of 10, the dab must leave the white untouched; y 51 below is
        // the same distance for the mask.
        EXPECT_EQ(shownAt(x + 11, 40), kWhite);
        EXPECT_GE(maskAt(x, 40).r, 243);
        EXPECT_LT(maskAt(x, 47).r, maskAt(x, 40).r);
        EXPECT_EQ(maskAt(x, 51), kBlack);
    }
    // Nothing fills the gap between the events.
    EXPECT_EQ(shownAt(45, 40), kWhite);
    // x 45 lies 15 from both dabs, outside either radius, so only a stroke joined between events
    // could reach it.
    EXPECT_EQ(maskAt(45, 40), kBlack);
    EXPECT_EQ(view->maskImageGenerated()->size(), Size(kW, kH));
}

TEST_F(MicroPaint, ResizingKeepsThePaintingOnWhiteAndStartsTheMaskBlack) {
    QTest::mouseClick(view, Qt::LeftButton, {}, at(20, 20));
    view->setFrameSize(Size(140, 110));
    view->display();
    EXPECT_EQ(view->imageAccumulator()->extent(), Rect(0, 0, 140, 110));
    EXPECT_LT(shownAt(20, 20).r, 100);
    EXPECT_EQ(shownAt(120, 100), kWhite);
    // The image keeps its dab at this point, but the mask does not carry over.
    EXPECT_EQ(maskAt(20, 20), kBlack);
    EXPECT_EQ(view->maskImageGenerated()->size(), Size(140, 110));
    // The same bounds again change nothing.
    auto accumulator = view->imageAccumulator();
    view->viewBoundsDidChange(view->bounds());
    // Compares the accumulator itself, since a rebuilt one could have the same extent.
    EXPECT_EQ(view->imageAccumulator(), accumulator);
}

TEST_F(MicroPaint, ResetShowsTheInputPhotoAgainWithABlackMask) {
    auto fresh = std::make_unique<CIMicroPaintView>(Rect(0, 0, 10, 10));
    fresh->resetViewControlls();  // nothing drawn yet: nothing to reset
    EXPECT_FALSE(fresh->imageAccumulator());

    view->setInputBackgroundImage(FilterImage::imageWithImage(*testing_support::solidImage(kW, kH, Color(1, 0, 0))));
    view->setColor(Color(0, 0, 1));
    QTest::mouseClick(view, Qt::LeftButton, {}, at(50, 40));
    // The photo has no blue, so this proves the dab landed before the reset is tested.
    EXPECT_GT(shownAt(50, 40).b, 200);
    view->resetViewControlls();
    EXPECT_EQ(shownAt(50, 40), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(maskAt(50, 40), kBlack);
}

TEST_F(MicroPaint, ADirtyRectangleRedrawsOnlyItsPart) {
    // The rectangle spans 10 to 30 on both axes: 15 and 29 fall inside, and 31 is tried on each
    // axis separately.
    view->setImage(FilterImage::imageWithImage(*testing_support::solidImage(kW, kH, Color(0, 1, 0))),
                   Rect(10, 10, 20, 20));
    EXPECT_EQ(shownAt(15, 15), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(shownAt(29, 29), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(shownAt(31, 15), kWhite);
    EXPECT_EQ(shownAt(15, 31), kWhite);
    view->setImage(nullptr);
    // Without a rectangle the null image replaces the whole picture, so the green drawn earlier
    // becomes clear.
    EXPECT_EQ(shownAt(15, 15).a, 0);
}

TEST_F(MicroPaint, UnusableBrushesAndViewsChangeNothing) {
    for (double size : {0.0, -5.0, double(NAN), double(INFINITY)}) {
        SCOPED_TRACE(size);
        view->setBrushSize(size);
        QTest::mouseClick(view, Qt::LeftButton, {}, at(50, 40));
        EXPECT_EQ(shownAt(50, 40), kWhite);
        // The sizes share one view, so a dab laid by an earlier size would also fail the later
        // passes.
        EXPECT_FALSE(view->maskImageGenerated());
    }
    CIMicroPaintView empty(Rect(0, 0, 0, 0));
    empty.viewBoundsDidChange(Rect(0, 0, 0, 0));
    empty.viewBoundsDidChange(Rect(0, 0, NAN, 10));
    EXPECT_FALSE(empty.imageAccumulator());
    EXPECT_FALSE(CIMicroPaintView::imageFromCIImage(nullptr));
    EXPECT_FALSE(CIMicroPaintView::ciImageFromNSImage(nullptr));
    // No dab has been laid and no mask exists, yet this still gives an opaque black picture of the
    // view's size.
    ImageRef black = view->getBackTransparentImage();
    ASSERT_TRUE(black);
    EXPECT_EQ(black->size(), Size(kW, kH));
    EXPECT_EQ(pixelAt(*black, 3, 3), kBlack);
}

}  // namespace
