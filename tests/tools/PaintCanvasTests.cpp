// The painting canvas with real widgets and real mouse strokes: what lands
// on its surface, replay, clear, and read-back from a pool thread.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/ApplicationState.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "tests/support/CaseNames.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Fixtures.h"
#include "tools/AKPaintControl.h"
#include "tools/AKPaintView.h"

using namespace platform;
using namespace platform::ui;
using namespace tools;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

constexpr int kWidth = 400, kHeight = 300;
const Rgba kYellow{255, 255, 0, 255};

class PaintCanvas : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<Window>(Rect(100, 100, kWidth, kHeight), BorderlessWindowMask);
        canvas = new AKPaintView(Rect(0, 0, kWidth, kHeight));
        window->contentView()->addSubview(canvas);
        // As the editing screen sets the brush up: opaque yellow, hard.
        control = std::make_unique<AKPaintControl>(canvas);
        control->setColor(Color(1, 1, 0, 1));
        control->setHardness(1);
        canvas->setHardness(1);
        control->setLineWidth(10);  // dabs of 10.2 points every 1.02
        ended = NotificationCenter::defaultCenter().addObserver("notificationBurshDrawedRegionUpdated",
                                                                [this](const Notification&) { ++strokesEnded; });
        window->makeKeyAndOrderFront();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // A real stroke through the points (the canvas's top-left coordinates),
    // each move shown before the next.
    void stroke(const std::vector<QPoint>& points) {
        QTest::mousePress(canvas, Qt::LeftButton, {}, points.front());
        canvas->repaint();
        for (size_t i = 1; i < points.size(); ++i) {
            QTest::mouseMove(canvas, points[i]);
            canvas->repaint();
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, points.back());
    }
    ImageRef painted() {
        canvas->repaint();
        return canvas->snapshot();
    }
    static void expectAlongX(const Image& shot, int x0, int x1, int y, Rgba expected) {
        for (int x = x0; x <= x1; ++x) ASSERT_EQ(pixelAt(shot, x, y), expected) << "at " << x << "," << y;
    }
    static void expectAllClear(const Image& shot) {
        for (int y = 0; y < shot.pixelsHigh(); ++y)
            for (int x = 0; x < shot.pixelsWide(); ++x) ASSERT_EQ(pixelAt(shot, x, y).a, 0) << x << "," << y;
    }

    std::unique_ptr<Window> window;
    AKPaintView* canvas = nullptr;
    std::unique_ptr<AKPaintControl> control;
    Observation ended;
    int strokesEnded = 0;
};

TEST_F(PaintCanvas, AStrokePaintsYellowDabsAlongItsPathAndTheEraserRemovesThem) {
    stroke({{40, 40}, {200, 40}, {200, 120}});
    EXPECT_EQ(strokesEnded, 1);
    ASSERT_EQ(canvas->arrDrawedPoints().size(), 3u);  // the press, then one step per drag
    ImageRef shot = painted();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->size(), Size(kWidth, kHeight));
    expectAlongX(*shot, 40, 200, 40, kYellow);
    EXPECT_EQ(pixelAt(*shot, 200, 80), kYellow);
    EXPECT_EQ(pixelAt(*shot, 200, 119), kYellow);
    // Dabs are 10.2 points across: a pixel centre 4.5 points off the path is
    // painted, 7.5 is not.
    EXPECT_EQ(pixelAt(*shot, 120, 44), kYellow);
    EXPECT_EQ(pixelAt(*shot, 120, 47).a, 0);
    EXPECT_EQ(pixelAt(*shot, 120, 80).a, 0);
    EXPECT_EQ(pixelAt(*shot, 30, 40).a, 0);

    control->setEraser(true);
    stroke({{40, 40}, {200, 40}});
    shot = painted();
    expectAlongX(*shot, 46, 194, 40, Rgba{0, 0, 0, 0});
    EXPECT_EQ(pixelAt(*shot, 200, 80), kYellow);
    EXPECT_EQ(strokesEnded, 2);
}

TEST_F(PaintCanvas, AClickPaintsOneDabAndStepsWithAnEndOutsideAreKeptButNotDrawn) {
    stroke({{100, 100}});
    ImageRef shot = painted();
    EXPECT_EQ(pixelAt(*shot, 100, 100), kYellow);
    EXPECT_EQ(pixelAt(*shot, 108, 100).a, 0);
    EXPECT_EQ(strokesEnded, 1);
    // The right and bottom edges count as outside, the left and top inside.
    const Color yellow(1, 1, 0, 1);
    auto step = [&](Point a, Point b) { return AKPaintStep::initWithColor(yellow, a, b, 10.2f, 1, false, 0.5f, 1.02f); };
    canvas->restoreDrawedPoints({step({0.5, 0.5}, {1.0, 0.5}), step({0.25, 0.0}, {0.25, 0.2}),
                                 step({0.75, 0.9}, {0.75, 1.0}), step({0.0, 0.8}, {0.1, 0.8})});
    EXPECT_EQ(canvas->arrDrawedPoints().size(), 4u);
    shot = painted();
    EXPECT_EQ(pixelAt(*shot, 250, 150).a, 0);
    EXPECT_EQ(pixelAt(*shot, 100, 30), kYellow);
    EXPECT_EQ(pixelAt(*shot, 300, 285).a, 0);
    EXPECT_EQ(pixelAt(*shot, 20, 240), kYellow);
}

TEST_F(PaintCanvas, AReplayAtTwiceTheSizeDrawsTheSameStrokesScaledWithTheSameDabs) {
    canvas->setFrame(Rect(0, 0, kWidth / 2, kHeight / 2));
    stroke({{20, 30}, {100, 30}, {100, 70}});
    const AKPaintSteps steps = canvas->arrDrawedPoints();
    canvas->setFrame(Rect(0, 0, kWidth, kHeight));
    canvas->clearDrawing();
    canvas->restoreDrawedPoints(steps);
    ImageRef shot = painted();
    ASSERT_EQ(shot->size(), Size(kWidth, kHeight));
    expectAlongX(*shot, 40, 200, 60, kYellow);
    EXPECT_EQ(pixelAt(*shot, 200, 139), kYellow);
    EXPECT_EQ(pixelAt(*shot, 100, 30).a, 0);  // where the stroke was before
    EXPECT_EQ(pixelAt(*shot, 120, 67).a, 0);  // the dabs are not scaled
    EXPECT_EQ(canvas->arrDrawedPoints().size(), steps.size());
}

TEST_F(PaintCanvas, ClearDrawingLeavesATransparentSurfaceAndAnEmptyList) {
    stroke({{40, 40}, {300, 200}});
    const AKPaintSteps before = canvas->arrDrawedPoints();
    canvas->clearDrawing();
    EXPECT_TRUE(canvas->arrDrawedPoints().empty());
    EXPECT_EQ(before.size(), 2u);
    expectAllClear(*painted());
    // A replay of nothing leaves it so.
    canvas->restoreDrawedPoints({});
    expectAllClear(*painted());
}

TEST_F(PaintCanvas, ManyDragEventsDeliveredBeforeARedrawLeaveNoGap) {
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, canvas->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    };
    send(QEvent::MouseButtonPress, {20, 100}, Qt::LeftButton, Qt::LeftButton);
    // No redraw between these: the event loop would have merged their redraws.
    for (int x : {100, 180, 260, 340}) send(QEvent::MouseMove, {x, 100}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {340, 100}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(canvas->arrDrawedPoints().size(), 5u);
    expectAlongX(*painted(), 20, 335, 100, kYellow);
}

TEST_F(PaintCanvas, TheListIsHandedOutAndTakenInAsACopy) {
    stroke({{40, 40}, {80, 40}});
    AKPaintSteps kept = canvas->arrDrawedPoints();
    ASSERT_EQ(kept.size(), 2u);
    stroke({{40, 80}, {80, 80}});
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(canvas->arrDrawedPoints().size(), 4u);
    canvas->restoreDrawedPoints(kept);
    stroke({{40, 120}, {80, 120}});
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(canvas->arrDrawedPoints().size(), 4u);
}

TEST_F(PaintCanvas, TheBrushTextureIsRebuiltOnlyWhenTheBrushChanges) {
    const size_t before = canvas->openGLContext().textureUploads();
    stroke({{40, 40}, {60, 40}, {80, 40}, {100, 40}, {120, 40}});
    stroke({{40, 80}, {60, 80}, {80, 80}});
    EXPECT_EQ(canvas->openGLContext().textureUploads(), before + 1);
    control->setHardness(0.3f);
    canvas->setHardness(0.3f);
    stroke({{40, 120}, {60, 120}, {80, 120}});
    EXPECT_EQ(canvas->openGLContext().textureUploads(), before + 2);
    // A replay binds once per change of brush, not once per step.
    canvas->restoreDrawedPoints(canvas->arrDrawedPoints());
    EXPECT_EQ(canvas->openGLContext().textureUploads(), before + 4);
    EXPECT_FLOAT_EQ(canvas->hardness(), 0.3f);  // the last step's
}

TEST_F(PaintCanvas, SnapshotsFromAPoolThreadWhileStrokesLandOnTheMainThread) {
    std::atomic<bool> done{false}, finished{false};
    std::atomic<int> shots{0}, wrong{0};
    AKPaintView* view = canvas;
    dispatch::globalQueue().async([&, view] {
        while (!done.load()) {
            ImageRef shot = view->snapshot();
            if (!shot || shot->pixelsWide() != kWidth || shot->pixelsHigh() != kHeight) ++wrong;
            ++shots;
        }
        finished = true;
    });
    for (int i = 0; i < 12; ++i) stroke({{20 + 10 * i, 20}, {20 + 10 * i, 280}, {380, 280}});
    done = true;
    while (!finished.load()) QTest::qWait(1);
    EXPECT_GT(shots.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    expectAlongX(*painted(), 20, 130, 200, kYellow);
}

TEST_F(PaintCanvas, PointerNotificationsAndTheCursorTimerEndWithTheirOwner) {
    std::vector<std::string> posted;
    Observation in = NotificationCenter::defaultCenter().addObserver(
        "notificationMouseIn", [&](const Notification& n) { posted.push_back(n.name); });
    Observation out = NotificationCenter::defaultCenter().addObserver(
        "notificationMouseout", [&](const Notification& n) { posted.push_back(n.name); });
    engine::ApplicationState& app = engine::ApplicationState::shared();
    app.setIsUiDisabled(true);
    canvas->mouseEntered(Event{});
    canvas->mouseEntered(Event{});
    EXPECT_TRUE(canvas->isCheckingMouse());
    canvas->mouseExited(Event{});
    EXPECT_FALSE(canvas->isCheckingMouse());
    app.setIsUiDisabled(false);
    canvas->mouseEntered(Event{});
    EXPECT_EQ(posted, (std::vector<std::string>{"notificationMouseout", "notificationMouseIn"}));
    QTest::qWait(250);  // a few ticks of the cursor timer
    // Its timer ends with the canvas.
    delete canvas;
    canvas = nullptr;
    QTest::qWait(250);
    Cursor::arrowCursor().set();
}

TEST_F(PaintCanvas, UnusableSizesGiveNoSurfaceAndNeverCrash) {
    stroke({{40, 40}, {80, 40}});
    const AKPaintSteps steps = canvas->arrDrawedPoints();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Rect& bad : {Rect(0, 0, 0, 0), Rect(0, 0, -50, 40), Rect(0, 0, nan, 40), Rect(0, 0, 1e9, 1e9)}) {
        canvas->setFrame(bad);
        canvas->restoreDrawedPoints(steps);
        canvas->mouseDown(Event{});
        canvas->mouseDragged(Event{});
        canvas->repaint();
        EXPECT_EQ(canvas->snapshot(), nullptr);
        canvas->clearDrawing();
    }
    canvas->setFrame(Rect(0, 0, kWidth, kHeight));
    canvas->restoreDrawedPoints(steps);
    expectAlongX(*painted(), 40, 80, 40, kYellow);
}

TEST(PaintDabs, OnePerSpacingAlongASegmentAndAtLeastOne) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float length, spacing;
        size_t dabs;
    };
    const Case cases[] = {
        {100, 10, 10}, {101, 10, 11}, {5, 10, 1}, {0, 6.6f, 1},  // the end point is the next one's start
        {100, 0, 1},   {100, -3, 1},  {100, nan, 1}, {100, inf, 1}, {nan, 5, 1}, {inf, 5, 1},
        {1000, 1e-9f, 10000},  // spacing is at least a tenth of a point
        {1e30f, 1, size_t(1) << 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AKPaintView::dabCountForSegment(c.length, c.spacing), c.dabs) << c.length << " / " << c.spacing;
}

TEST_F(PaintCanvas, TheSharedVertexBufferGrowsByDoublingAndNeverShrinks) {
    canvas->setBrushPixelStep(1);
    canvas->setPointSize(2);
    stroke({{0, 10}, {200, 10}});  // 200 dabs
    const size_t grown = AKPaintView::vertexBufferCapacity();
    EXPECT_GE(grown, 256u);
    EXPECT_EQ(grown & (grown - 1), 0u);
    stroke({{0, 20}, {10, 20}});
    EXPECT_EQ(AKPaintView::vertexBufferCapacity(), grown);
}

TEST_F(PaintCanvas, AStrokeAtOpacityPointSixOverAPhoto) {
    auto* photo = new ImageView(Rect(0, 0, kWidth, kHeight));
    photo->setImageScaling(ImageScaling::AxesIndependently);
    QImage picture(QString::fromStdString(testing_support::examplePhotoPath("messi5.jpg")));
    if (picture.isNull()) {  // a gradient stands in for the photo
        picture = QImage(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) picture.setPixel(x, y, qRgb(x * 255 / kWidth, 90, y * 255 / kHeight));
    }
    photo->setImage(Image::fromQImage(picture));
    window->contentView()->addSubview(photo, View::Ordering::Below, canvas);
    canvas->setAlphaValue(0.6);
    control->setLineWidth(24);
    const QImage bare = window->contentView()->grab().toImage();
    stroke({{60, 150}, {160, 90}, {260, 210}, {340, 120}});
    canvas->repaint();
    const QImage shot = window->contentView()->grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(testing_support::artifactPath("paint-stroke-over-photo.png"))));
    // On the stroke: yellow at 0.6 over the photo; elsewhere the photo.
    const Rgba under = pixelAt(bare, 160, 90), over = pixelAt(shot, 160, 90);
    EXPECT_NEAR(over.r, 0.6 * 255 + 0.4 * under.r, 3);
    EXPECT_NEAR(over.g, 0.6 * 255 + 0.4 * under.g, 3);
    EXPECT_NEAR(over.b, 0.4 * under.b, 3);
    EXPECT_EQ(pixelAt(shot, 10, 10), pixelAt(bare, 10, 10));
}

}  // namespace

namespace {

TEST_F(PaintCanvas, InAWindowTheCanvasTracksThePointerOverItsBounds) {
    ASSERT_EQ(canvas->trackingAreas().size(), 1u);
    EXPECT_EQ(canvas->trackingAreas()[0].options, unsigned(TrackingMouseEnteredAndExited | TrackingInVisibleRect));
    canvas->removeFromSuperview();
    EXPECT_TRUE(canvas->trackingAreas().empty());
    window->contentView()->addSubview(canvas);  // back in: one area again, not two
    EXPECT_EQ(canvas->trackingAreas().size(), 1u);
}

// The undo path takes a list in its array form, shows it, and hands the
// window's undo manager the step back to the list it replaced.
TEST_F(PaintCanvas, TheUndoPathShowsAListAndUndoesToTheOneBefore) {
    const Color yellow(1, 1, 0, 1);
    auto dab = [&](Point at) { return AKPaintStep::initWithColor(yellow, at, at, 10.2f, 1, false, 0.5f, 1.02f)->data(); };
    const std::vector<PaintStepData> first{dab({0.25, 0.5})}, second{dab({0.25, 0.5}), dab({0.75, 0.5})};
    canvas->updatePaintCanvasBySessionDataArray(first);
    canvas->updatePaintCanvasBySessionDataArray(second);
    EXPECT_EQ(canvas->undoArray(), second);
    EXPECT_EQ(canvas->arrDrawedPoints().size(), 2u);
    ImageRef shot = painted();
    EXPECT_EQ(pixelAt(*shot, 100, 150), kYellow);
    EXPECT_EQ(pixelAt(*shot, 300, 150), kYellow);

    window->undoManager().undo();
    EXPECT_EQ(canvas->undoArray(), first);
    shot = painted();
    EXPECT_EQ(pixelAt(*shot, 100, 150), kYellow);
    EXPECT_EQ(pixelAt(*shot, 300, 150).a, 0);  // the second dab is gone from the surface too
    window->undoManager().undo();
    EXPECT_TRUE(canvas->arrDrawedPoints().empty());
    expectAllClear(*painted());
    window->undoManager().redo();
    EXPECT_EQ(canvas->undoArray(), first);

    canvas->clearDrawing();
    EXPECT_TRUE(canvas->undoArray().empty());
}

}  // namespace

using testing_support::clearOverrideCursors;
using testing_support::shownCursorPicture;

// The brush cursor is (point size + 1) points square with its hot spot at
// the centre: a yellow ring, a faint yellow fill, and inside the ring one in
// dark amber, red while the brush erases.
TEST_F(PaintCanvas, TheBrushCursorIsTheBrushsSizeCentredAndRedWhileErasing) {
    control->setLineWidth(50);  // hardness 1: a 51-point brush
    ASSERT_FLOAT_EQ(canvas->pointSize(), 51);
    for (bool erasing : {false, true}) {
        SCOPED_TRACE(erasing ? "erasing" : "painting");
        control->setEraser(erasing);
        clearOverrideCursors();
        canvas->mouseEntered(Event{});
        const QImage cursor = shownCursorPicture();
        ASSERT_FALSE(cursor.isNull());
        EXPECT_EQ(cursor.size(), QSize(52, 52));
        EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(25, 25));
        const Rgba ring = pixelAt(cursor, 2, 26), outer = pixelAt(cursor, 0, 26), fill = pixelAt(cursor, 26, 26);
        if (erasing) {
            EXPECT_GT(ring.r, 2 * ring.g) << "a red ring";
        } else {
            EXPECT_GT(ring.g, ring.r / 2) << "a dark amber ring";
            EXPECT_GT(ring.r, ring.b + 60);
        }
        EXPECT_GT(outer.r, 100);  // the yellow ring's edge
        EXPECT_GT(outer.g, 100);
        EXPECT_LT(outer.b, 60);
        EXPECT_GT(fill.a, 10);  // yellow at 0.1
        EXPECT_LT(fill.a, 45);
        canvas->mouseExited(Event{});
    }
    clearOverrideCursors();
}

// While the pointer is over the canvas its timer shows the brush cursor
// again at every tick, drawn anew, so it follows the brush's settings.
TEST_F(PaintCanvas, TheCursorTimerShowsTheBrushCursorAgainAndFollowsTheBrush) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    engine::ApplicationState::shared().setIsAppActive(true);
    QCursor::setPos(canvas->mapToGlobal(QPoint(kWidth / 2, kHeight / 2)));
    control->setLineWidth(20);  // 20.4 points
    canvas->mouseEntered(Event{});
    ASSERT_TRUE(canvas->isCheckingMouse());
    clearOverrideCursors();  // something else took the cursor
    ASSERT_TRUE(testing_support::runEventsUntil([] { return !shownCursorPicture().isNull(); }, 10000));
    EXPECT_EQ(shownCursorPicture().width(), 21);
    control->setLineWidth(50);  // 51 points
    ASSERT_TRUE(testing_support::runEventsUntil([] { return shownCursorPicture().width() == 52; }, 10000));
    canvas->mouseExited(Event{});
    clearOverrideCursors();
    testing_support::runEventsFor(250);
    EXPECT_TRUE(shownCursorPicture().isNull()) << "no tick once the pointer has left";
    QCursor::setPos(QPoint(0, 0));
}

// A segment of more dabs than the buffer holds doubles it until they fit:
// from 64, a 300-dab segment makes it 512 (growth by steps of 64 would
// stop at 320). The buffer is shared by every canvas and kept, so the
// segment is made longer than what it holds now.
TEST_F(PaintCanvas, ASegmentLongerThanTheVertexBufferDoublesItUntilItFits) {
    const size_t before = AKPaintView::vertexBufferCapacity();
    const size_t dabs = std::max<size_t>(300, before + 1);
    // A 300-point segment holds at most 3000 dabs (a tenth of a point apart).
    if (dabs > 3000) GTEST_SKIP() << "an earlier test in this process grew the shared buffer to " << before;
    size_t expected = std::max<size_t>(before, 64);
    while (expected < dabs) expected *= 2;
    canvas->setPointSize(2);
    canvas->setBrushPixelStep(float(300.0 / (double(dabs) - 0.5)));
    ASSERT_EQ(AKPaintView::dabCountForSegment(300, canvas->brushPixelStep()), dabs);
    stroke({{10, 20}, {310, 20}});
    EXPECT_EQ(AKPaintView::vertexBufferCapacity(), expected) << dabs << " dabs from " << before;
}

namespace {

// What each tick of the cursor timer finds, and what it shows then: the
// brush cursor, the arrow, or nothing of its own (the cursor left as it
// was). It shows one only with the pointer over the canvas, the
// application active and the canvas's window the key window; the arrow
// while the interface is disabled.
struct Tick {
    const char* name;
    bool pointerInside, appActive, keyWindow, uiDisabled;
    enum { Brush, Arrow, LeftAlone } shows;
};
using testing_support::PrintTo;

const Tick kTicks[] = {
    {"AllThree", true, true, true, false, Tick::Brush},
    {"AllThreeWithTheInterfaceDisabled", true, true, true, true, Tick::Arrow},
    {"PointerOutside", false, true, true, false, Tick::LeftAlone},
    {"ApplicationInactive", true, false, true, false, Tick::LeftAlone},
    {"AnotherKeyWindow", true, true, false, false, Tick::LeftAlone},
};

class PaintCanvasTick : public PaintCanvas, public ::testing::WithParamInterface<Tick> {
protected:
    void TearDown() override {
        engine::ApplicationState::shared().setIsUiDisabled(false);
        engine::ApplicationState::shared().setIsAppActive(true);
        if (canvas) canvas->mouseExited(Event{});
        clearOverrideCursors();
        QCursor::setPos(QPoint(0, 0));
    }
};

}  // namespace

TEST_P(PaintCanvasTick, ShowsTheBrushOnlyOverTheCanvasOfTheActiveKeyWindow) {
    const Tick& c = GetParam();
    engine::ApplicationState& app = engine::ApplicationState::shared();
    control->setLineWidth(20);  // a 21-point brush cursor
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Window other(Rect(600, 500, 100, 100), BorderlessWindowMask);
    if (!c.keyWindow) {
        other.makeKeyAndOrderFront();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        ASSERT_FALSE(window->isKeyWindow());
    }
    app.setIsAppActive(c.appActive);
    app.setIsUiDisabled(c.uiDisabled);
    Cursor::crosshairCursor().set();  // something else's cursor before the pointer comes
    if (c.pointerInside) {
        // The pointer itself enters, which starts the timer.
        QCursor::setPos(canvas->mapToGlobal(QPoint(kWidth / 2, kHeight / 2)));
        ASSERT_TRUE(testing_support::runEventsUntil([&] { return canvas->isCheckingMouse(); }, 10000));
    } else {
        // Entered, and the pointer gone elsewhere with no word of it.
        QCursor::setPos(QPoint(2, 2));
        canvas->mouseEntered(Event{});
        ASSERT_TRUE(canvas->isCheckingMouse());
    }
    if (c.uiDisabled) {
        EXPECT_TRUE(shownCursorPicture().isNull()) << "entered while disabled: the arrow";
        EXPECT_EQ(Cursor::current(), Cursor::Shape::Arrow);
    }
    // Something else takes the cursor; then two ticks pass.
    clearOverrideCursors();
    Cursor::crosshairCursor().set();
    const int ticks = canvas->cursorTicks();
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return canvas->cursorTicks() >= ticks + 2; }, 10000));
    const QCursor* shown = QGuiApplication::overrideCursor();
    switch (c.shows) {
        case Tick::Brush:
            EXPECT_EQ(shownCursorPicture().width(), 21);
            break;
        case Tick::Arrow:
            EXPECT_TRUE(shownCursorPicture().isNull());
            EXPECT_EQ(Cursor::current(), Cursor::Shape::Arrow);
            break;
        case Tick::LeftAlone:
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->shape(), Qt::CrossCursor);
            EXPECT_EQ(Cursor::current(), Cursor::Shape::Crosshair);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PaintCanvasTick, ::testing::ValuesIn(kTicks),
                         [](const auto& info) { return std::string(info.param.name); });
