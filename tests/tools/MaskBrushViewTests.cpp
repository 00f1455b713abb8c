// The mask brush view under real mouse events: strokes drawn by its worker
// into the mask, read back once the stroke's end has been announced.

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "engine/ApplicationState.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Window.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"
#include "tools/VMBrushImageView.h"

using namespace platform;
using namespace platform::ui;
using testing_support::pixelAt;
using testing_support::Rgba;
using tools::VMBrushImageView;

namespace {

using testing_support::PrintTo;

constexpr int kW = 120, kH = 100;

// A shown window holding a brush view with a kW × kH photo in its lower
// left corner, room beside it, and counts of the view's notifications.
class MaskBrush : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ApplicationState::shared().setIsUiDisabled(false);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        view = new VMBrushImageView(Rect(0, 0, kW, kH));
        window.contentView()->addSubview(view);
        view->setRawImage(testing_support::solidImage(kW, kH, Color::gray(0.5)));
    }
    void TearDown() override {
        delete view;
        // A test that ends mid-stroke leaves the button down for the whole
        // process, and the next test's moves would all be drags.
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(window.contentView(), Qt::LeftButton, {}, QPoint(kW + 30, 10));
    }

    // A y-up point of the view as Qt's local point.
    static QPoint at(double x, double y) { return QPoint(int(x), int(kH - y)); }
    void press(double x, double y) { QTest::mousePress(view, Qt::LeftButton, {}, at(x, y)); }
    void drag(double x, double y) { QTest::mouseMove(view, at(x, y)); }
    void release(double x, double y) { QTest::mouseRelease(view, Qt::LeftButton, {}, at(x, y)); }
    void click(double x, double y) {
        press(x, y);
        release(x, y);
    }
    // Waits until the worker has nothing left and the end was announced.
    void finish(int expectedEnds = 1) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isDrawing() && ends >= expectedEnds; }, 5000));
        QTest::qWait(20);  // the last overlay copy
    }
    // The mask pixel at a y-up point.
    Rgba maskAt(double x, double y) {
        ImageRef mask = view->outMask();
        return pixelAt(*mask, int(x), kH - 1 - int(y));
    }
    bool maskIsClear() {
        ImageRef mask = view->outMask();
        for (int y = 0; y < mask->pixelsHigh(); ++y)
            for (int x = 0; x < mask->pixelsWide(); ++x)
                if (pixelAt(*mask, x, y).a != 0) return false;
        return true;
    }

    Window window{Rect(100, 100, kW + 60, kH + 40), BorderlessWindowMask};
    VMBrushImageView* view = nullptr;
    int ends = 0, centres = 0, ins = 0, outs = 0;
    Point centre;
    Observation onEnd = NotificationCenter::defaultCenter().addObserver(tools::kNotificationBurshDrawedRegionUpdated,
                                                                        [this](const Notification&) { ++ends; });
    Observation onCentre = NotificationCenter::defaultCenter().addObserver(
        tools::kNotificationCenterPointUpdated, [this](const Notification& n) {
            ++centres;
            if (const Point* p = n.userInfoValue<Point>("point")) centre = *p;
        });
    Observation onIn = NotificationCenter::defaultCenter().addObserver(tools::kBrushNotificationMouseIn,
                                                                       [this](const Notification&) { ++ins; });
    Observation onOut = NotificationCenter::defaultCenter().addObserver(tools::kBrushNotificationMouseout,
                                                                        [this](const Notification&) { ++outs; });
};

struct ClickCase {
    const char* name;
    unsigned type;
    bool paintedFirst;   // the spot is covered with opaque green first
    Rgba atCentre;       // straight alpha
    double insideRim;    // distance from the click still touched
    double outsideRim;   // distance from the click left as it was
    bool storesMask;     // the stroke's end makes maskImage
};

TEST_F(MaskBrush, AClickIncludesExcludesOrErasesAtItsPoint) {
    const ClickCase cases[] = {
        // Soft dabs: radius 10 gives a diameter of 31.
        {"soft include", tools::BrushTypeSoftInclude, false, {0, 255, 0, 255}, 14, 17, true},
        {"soft exclude", tools::BrushTypeSoftExclude, false, {255, 0, 0, 204}, 14, 17, true},
        {"soft erase", tools::BrushTypeSoftErase, true, {0, 255, 0, 51}, 14, 17, true},
        // Hard dots: diameter 21.
        {"hard include", tools::BrushTypeHardInclude, false, {0, 255, 0, 255}, 9, 12, false},
        {"hard exclude", tools::BrushTypeHardExclude, false, {255, 0, 0, 255}, 9, 12, false},
        {"hard erase", tools::BrushTypeHardErase, true, {0, 0, 0, 0}, 9, 12, false},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        view->resetAll();
        ends = 0;
        if (c.paintedFirst) {
            view->setBrushType(tools::BrushTypeHardInclude);
            view->setBrushRadius(30);
            click(60, 50);
            finish();
            ends = 0;
        }
        view->setBrushRadius(10);
        view->setBrushType(c.type);
        EXPECT_FALSE(view->maskImage());
        click(60, 50);
        finish();
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(view->maskImage() != nullptr, c.storesMask);
        Rgba mid = maskAt(60, 50);
        EXPECT_NEAR(mid.a, c.atCentre.a, 3);
        if (c.atCentre.a > 0) {
            EXPECT_EQ((Rgba{mid.r, mid.g, mid.b, c.atCentre.a}), c.atCentre);
        }
        Rgba near = maskAt(60 + c.insideRim, 50), far = maskAt(60 + c.outsideRim, 50);
        const int untouched = c.paintedFirst ? 255 : 0;
        EXPECT_NE(near.a, untouched) << "inside the rim";
        EXPECT_EQ(far.a, untouched) << "outside the rim";
        EXPECT_EQ(maskAt(60, 50 + c.outsideRim).a, untouched) << "above the rim";
    }
}

// The release ends the stroke, but the points still queued keep their
// lines: with a worker slowed down they are drawn after the release.
TEST_F(MaskBrush, AHardDragDrawsAConnectedLineAndEndsOnce) {
    for (bool slowWorker : {false, true}) {
        SCOPED_TRACE(slowWorker ? "slow worker" : "worker at pace");
        view->resetAll();
        ends = 0;
        if (slowWorker)
            view->setMaskOperation(
                [](const ImageRef&, const ImageRef&) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(40));
                    return ImageRef();
                },
                true);
        view->setBrushType(tools::BrushTypeHardExclude);
        view->setBrushRadius(4);  // a line 9 wide
        press(20, 50);
        for (int x = 30; x <= 100; x += 10) drag(x, 50);
        release(100, 50);
        finish();
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(view->maskImage());  // hard strokes do not run outMask
        for (int x = 20; x <= 100; x += 2) EXPECT_EQ(maskAt(x, 50), (Rgba{255, 0, 0, 255})) << x;
        for (int x = 20; x <= 100; x += 10) EXPECT_EQ(maskAt(x, 50 + 7).a, 0) << x;
    }
}

// A new press while the worker still drains the last stroke: each stroke
// stays on its own, and every point of both is drawn. A mask operation that
// runs after every turn of the worker slows it down so the strokes overlap.
struct TwoStrokesCase {
    const char* name;
    unsigned type;
    float radius;
    bool slowWorker;
};

TEST_F(MaskBrush, TwoQuickStrokesStaySeparateWithAllTheirPoints) {
    const TwoStrokesCase cases[] = {
        {"hard: no segment joins them", tools::BrushTypeHardInclude, 2, false},
        {"soft: a dab at every point", tools::BrushTypeSoftInclude, 1, false},
        {"hard, slow worker", tools::BrushTypeHardInclude, 2, true},
        {"soft, slow worker", tools::BrushTypeSoftInclude, 1, true},
    };
    const int xs[] = {15, 35, 55, 75, 95};
    for (const TwoStrokesCase& c : cases) {
        SCOPED_TRACE(c.name);
        view->resetAll();
        ends = 0;
        view->setBrushType(c.type);
        view->setBrushRadius(c.radius);
        if (c.slowWorker)
            view->setMaskOperation(
                [](const ImageRef&, const ImageRef&) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(40));
                    return ImageRef();  // leaves the mask as drawn
                },
                true);
        else
            view->setMaskOperation(nullptr, false);
        for (double y : {20.0, 80.0}) {
            press(xs[0], y);
            for (int x : xs) drag(x, y);
            release(xs[4], y);
        }
        if (c.slowWorker) {
            EXPECT_TRUE(view->isDrawing());
        }
        finish();
        // One end for both when the second began before the first had ended.
        EXPECT_GE(ends, 1);
        EXPECT_LE(ends, 2);
        for (double y : {20.0, 80.0})
            for (int x : xs) EXPECT_EQ(maskAt(x, y).a, 255) << x << ", " << y;
        // Between the strokes nothing.
        for (int y = 30; y <= 70; y += 4)
            for (int x = 10; x <= 100; x += 5) ASSERT_EQ(maskAt(x, y).a, 0) << x << ", " << y;
        // Soft dabs lie only at the points.
        if (c.type == tools::BrushTypeSoftInclude) {
            EXPECT_EQ(maskAt(25, 20).a, 0);
        }
    }
}

TEST_F(MaskBrush, ACentrePointClickPostsThePointAndGoesBackToTheType) {
    view->setBrushType(tools::BrushTypeHardExclude);
    view->setPointCenterCursor();
    EXPECT_EQ(view->brushType(), unsigned(tools::BrushTypeCenterPoint));
    click(30, 40);
    EXPECT_EQ(centres, 1);
    EXPECT_EQ(centre, Point(30, 40));
    EXPECT_EQ(view->brushType(), unsigned(tools::BrushTypeHardExclude));
    QTest::qWait(80);
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(view->isDrawing());
    EXPECT_TRUE(maskIsClear());
}

TEST_F(MaskBrush, OutMaskResetAndTheMaskCarriedToTheNextPhoto) {
    auto bare = std::make_unique<VMBrushImageView>(Rect(0, 0, 40, 40));
    ImageRef empty = bare->outMask();
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isValid());
    EXPECT_EQ(bare->maskImage(), empty);

    view->setBrushType(tools::BrushTypeHardInclude);
    click(40, 40);
    finish();
    ImageRef mask = view->outMask();
    EXPECT_EQ(view->maskImage(), mask);
    EXPECT_EQ(mask->size(), Size(kW, kH));
    EXPECT_EQ(maskAt(40, 40), (Rgba{0, 255, 0, 255}));
    // The overlay shows the mask.
    ASSERT_TRUE(view->scribbleView()->image());
    EXPECT_EQ(pixelAt(*view->scribbleView()->image(), 40, kH - 1 - 40).a, 255);

    // setRawImage keeps the mask that outMask made.
    view->setRawImage(testing_support::solidImage(kW, kH, Color::white()));
    EXPECT_EQ(maskAt(40, 40).a, 255);

    view->resetAll();
    EXPECT_TRUE(maskIsClear());
    ASSERT_TRUE(view->scribbleView()->image());
    EXPECT_EQ(pixelAt(*view->scribbleView()->image(), 40, kH - 1 - 40).a, 0);
}

TEST_F(MaskBrush, BadInputDrawsNothingAndStillEnds) {
    struct Case {
        const char* name;
        std::function<void(VMBrushImageView&)> set;
        double x, y;
    };
    const Case cases[] = {
        {"radius 0", [](VMBrushImageView& v) { v.setBrushRadius(0); }, 50, 50},
        {"radius NaN", [](VMBrushImageView& v) { v.setBrushRadius(std::nanf("")); }, 50, 50},
        {"within 1.5 of the left edge", [](VMBrushImageView&) {}, 1, 50},
        {"within 1.5 of the bottom edge", [](VMBrushImageView&) {}, 50, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->resetAll();
        ends = 0;
        view->setBrushRadius(10);
        view->setBrushType(tools::BrushTypeHardInclude);
        c.set(*view);
        click(c.x, c.y);
        finish();
        EXPECT_TRUE(maskIsClear());
    }
    // No photo, or one without a usable size: no mask, the stroke still ends.
    for (Size size : {Size(0, 0), Size(NAN, 40)}) {
        view->resetAll();  // else the last mask would be carried over
        view->setRawImage(std::make_shared<Image>(QImage(), size));
        ends = 0;
        click(50, 50);
        finish();
        EXPECT_FALSE(view->outMask()->isValid());
    }
    view->setRawImage(nullptr);
    ends = 0;
    click(50, 50);
    finish();

    view->setBrushRadius(10);
    view->increaseBrushRadius(50);
    EXPECT_EQ(view->brushRadius(), 40);
    view->decreaseBrushRadius(50);
    EXPECT_EQ(view->brushRadius(), 2);
    view->setBrushRadius(100);  // not limited
    EXPECT_EQ(view->brushRadius(), 100);
}

TEST_F(MaskBrush, ThePointerEnteringShowsTheBrushAndTheOverlay) {
    const QPoint outside(kW + 30, 10);  // in the window, beside the view
    // Out of the window and back into it beside the view, so the window
    // hears the pointer come in.
    QTest::mouseMove(window.contentView(), QPoint(-40, -40));
    QTest::qWait(20);
    QTest::mouseMove(window.contentView(), outside);
    QTest::qWait(20);
    ins = outs = 0;  // the pointer may have started over the view
    view->showCustomCursor();
    view->setBrushRadius(8);
    view->scribbleView()->setHidden(true);
    QTest::mouseMove(view, at(60, 50));
    const bool heard = QTest::qWaitFor([&] { return ins >= 1; }, 4000);
    ASSERT_TRUE(heard) << ins;
    EXPECT_EQ(ins, 1);
    EXPECT_FALSE(view->scribbleView()->isHidden());
    ImageRef cursor = ImageCursor::current();
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->size(), Size(17, 17));

    QTest::mouseMove(window.contentView(), outside);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outs == 1; }, 10000));
    EXPECT_TRUE(view->scribbleView()->isHidden());
    EXPECT_EQ(Cursor::current(), Cursor::Shape::Arrow);
    EXPECT_FALSE(ImageCursor::current());

    // With the interface disabled: the arrow, and no word to the screen.
    engine::ApplicationState::shared().setIsUiDisabled(true);
    QTest::mouseMove(view, at(60, 50));
    QTest::qWait(50);
    EXPECT_EQ(ins, 1);
    EXPECT_FALSE(ImageCursor::current());
    engine::ApplicationState::shared().setIsUiDisabled(false);
    view->hideCustomCursor();
    // The pointer is left far from where the next test puts its window.
    QTest::mouseMove(window.contentView(), QPoint(1500, -800));
    QTest::qWait(20);
}

TEST_F(MaskBrush, BrushCursorPicturesFollowTypeAndRadius) {
    struct Case {
        const char* name;
        unsigned type;
        float radius;
        Size size;
        Rgba ring;  // the inner circle at the picture's left middle
    };
    const Case cases[] = {
        {"soft include", tools::BrushTypeSoftInclude, 10, Size(21, 21), {0, 255, 0, 255}},
        {"hard erase", tools::BrushTypeHardErase, 10, Size(21, 21), {0, 0, 0, 255}},
        {"soft exclude", tools::BrushTypeSoftExclude, 5, Size(11, 11), {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setBrushType(c.type);
        view->setBrushRadius(c.radius);
        ImageRef picture = view->brushCursorImage();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), c.size);
        // Along the middle row from the left: the white circle, then the
        // coloured one, then nothing inside.
        const int mid = int(c.size.height) / 2;
        Rgba outer = pixelAt(*picture, 0, mid), inner = pixelAt(*picture, 2, mid);
        EXPECT_GT(outer.a, 100);
        EXPECT_GT(std::min({outer.r, outer.g, outer.b}), 200);
        EXPECT_GT(inner.a, 100);
        for (auto [got, want] : {std::pair{inner.r, c.ring.r}, std::pair{inner.g, c.ring.g}, std::pair{inner.b, c.ring.b}})
            EXPECT_NEAR(got, want, 100);
        EXPECT_EQ(pixelAt(*picture, mid, mid).a, 0);
    }
    view->setBrushType(tools::BrushTypeCenterPoint);
    ImageRef cross = view->brushCursorImage();
    ASSERT_TRUE(cross);
    EXPECT_EQ(cross->size(), Size(50, 50));
    EXPECT_EQ(pixelAt(*cross, 25, 10).a, 255);  // the vertical bar
    view->setBrushType(tools::BrushTypeSoftInclude);
    view->setBrushRadius(0);
    EXPECT_FALSE(view->brushCursorImage());
}

TEST_F(MaskBrush, AViewGoingAwayMidStrokeStopsItsWorker) {
    view->setBrushType(tools::BrushTypeSoftInclude);
    press(20, 20);
    for (int x = 22; x < 100; x += 2) drag(x, 30);
    delete view;  // joins the worker; nothing it posted may reach the view
    view = nullptr;
    QTest::qWait(100);
    SUCCEED();
}

}  // namespace

namespace {

// Leaving the view ends a hard stroke at the exit: the points still queued
// then draw their end dots without the lines between them, while a release
// draws those lines. The worker is held after its first dot until the
// pointer has gone, so points are still queued when it leaves.
TEST_F(MaskBrush, LeavingTheViewCutsTheHardLinesStillQueued) {
    for (bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "left the view" : "released inside");
        view->resetAll();
        ends = outs = 0;
        std::atomic<bool> entered = false, open = false;
        view->setMaskOperation(
            [&](const ImageRef&, const ImageRef&) {
                entered = true;
                while (!open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return ImageRef();
            },
            true);
        view->setBrushType(tools::BrushTypeHardInclude);
        view->setBrushRadius(4);  // dots and lines 9 wide
        press(20, 50);
        ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, 5000));
        drag(60, 50);
        drag(100, 50);
        // The exit as the view's tracking area reports it (the platform here
        // reports crossings of a held drag only once it is released).
        if (leave) view->mouseExited(Event());
        EXPECT_EQ(outs, leave ? 1 : 0);
        release(100, 50);
        open = true;
        finish();
        const Rgba green{0, 255, 0, 255};
        for (int x : {20, 60, 100}) EXPECT_EQ(maskAt(x, 50), green) << "the dot at " << x;
        for (int x : {40, 80}) {
            if (leave)
                EXPECT_EQ(maskAt(x, 50).a, 0) << "no line at " << x;
            else
                EXPECT_EQ(maskAt(x, 50), green) << "the line at " << x;
        }
        view->setMaskOperation(nullptr, false);
    }
}

}  // namespace

namespace {

// The override cursor showing now, as a picture, and its hot spot.
struct ShownCursor {
    QImage picture;
    QPoint hotSpot;
};
ShownCursor shownCursor() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return {testing_support::shownCursorPicture(), c ? c->hotSpot() : QPoint()};
}

// The brush cursor points with the brush's centre; the centre-point cursor
// with the pixel where its cross's two bars meet.
TEST_F(MaskBrush, TheCursorsPointWithTheBrushsCentreAndTheCrossing) {
    view->showCustomCursor();
    view->setBrushType(tools::BrushTypeHardInclude);
    view->setBrushRadius(10);
    view->mouseEntered(Event());
    ShownCursor brush = shownCursor();
    ASSERT_EQ(brush.picture.size(), QSize(21, 21));
    EXPECT_EQ(brush.hotSpot, QPoint(10, 10)) << "the middle pixel";

    view->setPointCenterCursor();
    view->mouseEntered(Event());
    ShownCursor cross = shownCursor();
    ASSERT_EQ(cross.picture.size(), QSize(50, 50));
    const QPoint hot = cross.hotSpot;
    for (int along : {10, 40}) {
        const Rgba vertical = pixelAt(cross.picture, hot.x(), along), horizontal = pixelAt(cross.picture, along, hot.y());
        EXPECT_EQ(vertical.a, 255) << "the vertical bar at the hot spot's column, row " << along;
        EXPECT_EQ(horizontal.a, 255) << "the horizontal bar at the hot spot's row, column " << along;
        EXPECT_LT(std::max({vertical.r, vertical.g, vertical.b, horizontal.r, horizontal.g, horizontal.b}), 40);
    }
    view->hideCustomCursor();
    testing_support::clearOverrideCursors();
}

}  // namespace
