// The overlay-shape tool as the interface file builds it: its box over a
// 400 × 300 tool, its panel beside it, real mouse events through the window
// and the pictures it reports, which arrive later, from the global queue.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Window.h"
#include "resources/OverlayShapes.h"
#include "resources/ImageResources.h"
#include "resources/ui/ToolPanels.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Fixtures.h"
#include "tools/ImageWatermarkView.h"
#include "tools/ImageWatermarkViewLivePicture.h"
#include "tools/ToolClasses.h"

using namespace platform;
using namespace tools;

namespace {

struct Reports : ImageWatermarkViewDelegate {
    int starts = 0, ends = 0, crosses = 0, clicks = 0;
    std::vector<engine::AddOverlayObject> records;
    ImageRef mask, overlay;
    void startDragging() override { ++starts; }
    void endDragging() override { ++ends; }
    void btnCrossClickedOnImageWatermarkView() override { ++crosses; }
    void singleClickOnImageWatermarkView() override { ++clicks; }
    void overlayViewUpdated(const engine::AddOverlayObject& record, const ImageRef& m, const ImageRef& o) override {
        records.push_back(record);
        mask = m;
        overlay = o;
    }
    void clear() { *this = Reports(); }
};

engine::AddOverlayObject record(const std::string& name, const Rect& fractions, float percent, float angle,
                                float alpha, const Color& tint) {
    engine::AddOverlayObject o = engine::AddOverlayObject::initWithId(0, fractions);
    o.imgName = name;
    o.percentSize = percent;
    o.angle = angle;
    o.alpha = alpha;
    o.bgcolor = tint;
    return o;
}

bool near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

class OverlayTool : public ::testing::Test {
protected:
    static constexpr double kW = 400, kH = 300;

    void SetUp() override {
        registerToolClasses();
        tool = new ImageWatermarkView(Rect(0, 0, kW, kH));
        window.contentView()->addSubview(tool);
        resources::interface::Builder screen(nullptr);
        resources::interface::buildOverlayTool(screen, tool);
        panels = screen.take();
        ASSERT_EQ(panels.size(), 1u);
        panel = dynamic_cast<ui::View*>(panels.front().get());
        ASSERT_NE(panel, nullptr);
        // Shown beside the tool, so its fields take keys as on screen.
        window.contentView()->addSubview(panel);
        panel->setFrameOrigin(Point(kW + 4, 0));
        tool->setDelegate(&reports);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_NE(tool->vwImageContainer(), nullptr);
        ASSERT_NE(tool->sliderSizeImage(), nullptr);
    }
    void TearDown() override {
        tool->setDelegate(nullptr);
        testing_support::runEventsFor(50);
    }

    // Loads a record and waits for its pictures.
    void load(const engine::AddOverlayObject& o) {
        tool->initSetupWithObject(o);
        ASSERT_TRUE(waitForReports(1));
        reports.clear();
    }
    bool waitForReports(size_t n) {
        return testing_support::runEventsUntil([&] { return reports.records.size() >= n; }, 20000);
    }
    // Long enough for any render still on its way to arrive.
    static void settle() { testing_support::runEventsFor(400); }

    QPoint at(Point p) const { return QPoint(int(std::lround(p.x)), int(std::lround(kH - p.y))); }
    void press(Point p) { QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at(p)); }
    void moveTo(Point p) { QTest::mouseMove(window.windowHandle(), at(p)); }
    void release(Point p) { QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at(p)); }
    Point boxCentre() const { return tool->vwImageContainer()->frame().center(); }

    ui::Window window{Rect(100, 100, kW + 300, kH), ui::BorderlessWindowMask};
    ImageWatermarkView* tool = nullptr;
    ui::View* panel = nullptr;
    ui::TopLevelObjects panels;
    Reports reports;
};

const Rect kCentredHalf(0.25, 0.1, 0.5, 0.8);  // 200 × 240 about the tool's centre

}  // namespace

TEST_F(OverlayTool, TheInterfaceFileConnectsEveryPartAndTheScreensShapePicker) {
    EXPECT_NE(tool->imageView(), nullptr);
    EXPECT_NE(dynamic_cast<ImageWatermarkLivePicture*>(tool->bgimageView()), nullptr);
    EXPECT_EQ(tool->bgimageView()->frame(), Rect(0, 0, kW, kH));
    for (ui::View* part : {tool->btnCenter(), tool->btnBackground(), tool->btnScale(), tool->btnRotate(),
                           tool->btnCross()})
        EXPECT_NE(part, nullptr);
    for (ui::Object* control : std::vector<ui::Object*>{tool->sliderRotateAngle(), tool->sliderAlpha(),
                                                         tool->txtRotateAngle(), tool->txtSizeImage(),
                                                         tool->txtAlpha(), tool->bgColorWell()})
        EXPECT_NE(control, nullptr);
    EXPECT_EQ(tool->sliderRotateAngle()->target(), tool);
    EXPECT_EQ(tool->txtAlpha()->delegate(), tool);
    // The picker is not the tool's: it lists the designs in order.
    const std::vector<resources::OverlayShape> shapes = resources::overlayShapes();
    ASSERT_EQ(shapes.size(), 6u);
    bool found = false;
    for (ui::View* v : panel->subviews())
        if (auto* picker = dynamic_cast<ui::PopUpButton*>(v)) {
            found = true;
            EXPECT_EQ(picker->action(), "overlayShapeSelected:");
            EXPECT_EQ(picker->target(), nullptr);
            ASSERT_EQ(picker->numberOfItems(), shapes.size());
            for (size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(picker->itemTitles()[i], shapes[i].title);
        }
    EXPECT_TRUE(found);
}

// Every design is opaque black on clear, inside the circle its box holds,
// so it stays sharp in the mask and whole when turned.
TEST(OverlayShapes, EveryDesignIsBlackOnClearWithinItsInscribedCircle) {
    for (const resources::OverlayShape& shape : resources::overlayShapes()) {
        SCOPED_TRACE(shape.imgName);
        ImageRef picture = resources::imageNamed(shape.imgName);
        ASSERT_NE(picture, nullptr);
        const QImage bits = picture->bitmap().convertToFormat(QImage::Format_RGBA8888);
        const double r = bits.width() / 2.0;
        int inked = 0, outside = 0, coloured = 0;
        for (int y = 0; y < bits.height(); ++y)
            for (int x = 0; x < bits.width(); ++x) {
                const QRgb p = bits.pixel(x, y);
                if (qAlpha(p) < 250) continue;
                ++inked;
                coloured += qRed(p) > 10 || qGreen(p) > 10 || qBlue(p) > 10;
                outside += std::hypot(x + 0.5 - r, y + 0.5 - r) > r;
            }
        EXPECT_GT(inked, bits.width() * bits.height() / 8);
        EXPECT_EQ(coloured, 0);
        EXPECT_EQ(outside, 0);
        // The corners stay clear.
        EXPECT_EQ(qAlpha(bits.pixel(0, 0)), 0);
    }
}

TEST_F(OverlayTool, LoadingReportsOnceLaterWithTheLoadedSettings) {
    const Color tint(0.2, 0.4, 0.8);
    tool->initSetupWithObject(record("overlay_circle", kCentredHalf, 50, 30, 120, tint));
    // Sized and turned, and told once: the record is current at once, the pictures follow.
    EXPECT_EQ(reports.ends, 1);
    EXPECT_TRUE(reports.records.empty());
    ASSERT_TRUE(tool->overlayObj().has_value());
    EXPECT_FLOAT_EQ(tool->overlayObj()->angle, 30);
    EXPECT_EQ(tool->txtRotateAngle()->stringValue(), "30");
    EXPECT_EQ(tool->txtSizeImage()->stringValue(), "50");
    EXPECT_EQ(tool->txtAlpha()->stringValue(), "120");
    EXPECT_FLOAT_EQ(tool->rotateAngle(), 30);
    EXPECT_DOUBLE_EQ(tool->imageView()->frameCenterRotation(), 30);
    ASSERT_TRUE(waitForReports(1));
    settle();
    // The first handler's pictures were outdated by the second's.
    ASSERT_EQ(reports.records.size(), 1u);
    const engine::AddOverlayObject& r = reports.records[0];
    EXPECT_EQ(r.imgName, std::optional<std::string>("overlay_circle"));
    EXPECT_FLOAT_EQ(r.alpha, 120);
    EXPECT_FLOAT_EQ(r.angle, 30);
    EXPECT_FLOAT_EQ(r.percentSize, 50);
    EXPECT_EQ(r.bgcolor, std::optional<Color>(tint));
    // Half the smaller side, on the loaded rect's centre.
    EXPECT_EQ(tool->vwImageContainer()->frame(), Rect(125, 75, 150, 150));
    EXPECT_NEAR(r.boundedRect.x(), 125 / kW, 1e-9);
    EXPECT_NEAR(r.boundedRect.height(), 150 / kH, 1e-9);
    ASSERT_NE(reports.mask, nullptr);
    EXPECT_EQ(reports.mask->size(), Size(kW, kH));
    EXPECT_EQ(reports.overlay->size(), Size(kW, kH));
}

TEST_F(OverlayTool, OnlyTheNewestUpdatesPicturesAreReported) {
    load(record("overlay_star", kCentredHalf, 50, 0, 100, Color::white()));
    for (double alpha : {20.0, 60.0, 200.0}) {
        tool->sliderAlpha()->setDoubleValue(alpha);
        tool->handleSliderAlpha(tool->sliderAlpha());
    }
    EXPECT_EQ(tool->overlayObj()->alpha, 200);  // the record is never behind
    ASSERT_TRUE(waitForReports(1));
    settle();
    ASSERT_EQ(reports.records.size(), 1u);
    EXPECT_FLOAT_EQ(reports.records[0].alpha, 200);
    EXPECT_NEAR(reports.overlay->colorAt(Point(5, 5)).alpha, 200 / 255.0, 0.02);
}

// A drag moves the box with the pointer; its steps draw no pictures and
// report nothing but startDragging; the release reports once.
TEST_F(OverlayTool, DraggingTheShapeMovesItsBoxAndReportsOnceAfterTheRelease) {
    load(record("overlay_heart", kCentredHalf, 50, 0, 100, Color::white()));
    const Rect before = tool->vwImageContainer()->frame();
    const uint64_t renders = tool->renderRequests();
    const Point from = boxCentre() + Point(30, 30);  // on the body, off the marks
    press(from);
    EXPECT_EQ(tool->tagTransformMode(), TransformModeMove);
    for (int step = 1; step <= 5; ++step) moveTo(from + Point(10 * step, -6 * step));
    EXPECT_EQ(reports.starts, 5);
    EXPECT_TRUE(reports.records.empty());
    EXPECT_EQ(tool->renderRequests(), renders);
    EXPECT_FALSE(tool->bgimageView()->isHidden());
    const Rect moved = before.offsetBy(50, -30);
    EXPECT_EQ(tool->vwImageContainer()->frame(), moved);
    // The live picture lays the shape's piece where the box is now.
    auto* live = dynamic_cast<ImageWatermarkLivePicture*>(tool->bgimageView());
    ASSERT_NE(live, nullptr);
    ASSERT_TRUE(live->isShowingPiece());
    EXPECT_TRUE(near(live->piecePlace().center().x, moved.center().x, 1));
    EXPECT_TRUE(near(live->piecePlace().center().y, moved.center().y, 1));
    const int endsBefore = reports.ends;
    release(from + Point(50, -30));
    EXPECT_EQ(reports.ends, endsBefore + 1);
    EXPECT_EQ(tool->tagTransformMode(), TransformModeNone);
    ASSERT_TRUE(waitForReports(1));
    settle();
    ASSERT_EQ(reports.records.size(), 1u);
    EXPECT_EQ(reports.clicks, 0);
    EXPECT_EQ(tool->renderRequests(), renders + 1);
    EXPECT_NEAR(reports.records[0].boundedRect.x(), moved.x() / kW, 1e-9);
    EXPECT_NEAR(reports.records[0].boundedRect.y(), moved.y() / kH, 1e-9);
    // The mask now has the shape about the new centre, none about the old.
    EXPECT_LT(reports.mask->colorAt(moved.center()).red, 0.1);
    EXPECT_GT(reports.mask->colorAt(before.center() - Point(40, 0)).red, 0.9);
}

// The screen lays its record again at each size of the preview, one photo
// keeping its shape: the record comes back as it went, not moved by the
// whole pixels of each size, while a one-point drag still moves it.
TEST_F(OverlayTool, ARecordLaidAgainAtOtherSizesAndBackKeepsItsPlace) {
    // A full-size box off the whole points, as a drag on another size leaves it.
    engine::AddOverlayObject now = record("overlay_heart", Rect(0.1283, 0.00499998, 0.7425, 0.99), 100, 0, 100, Color::white());
    load(now);
    now = *tool->overlayObj();
    const Rect odd = now.boundedRect;
    for (Size size : {Size(263, 197.25), Size(119, 89.25), Size(1455, 1091.25), Size(kW, kH)}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        tool->setFrame(Rect(0, 0, size.width, size.height));
        load(now);
        now = *tool->overlayObj();
        EXPECT_NEAR(now.boundedRect.x(), odd.x(), 1e-6);
        EXPECT_NEAR(now.boundedRect.y(), odd.y(), 1e-6);
        EXPECT_NEAR(now.boundedRect.width(), odd.width(), 1e-6);
        EXPECT_NEAR(now.boundedRect.height(), odd.height(), 1e-6);
    }
    const Point from = boxCentre() + Point(30, 30);
    press(from);
    moveTo(from + Point(0, -1));
    release(from + Point(0, -1));
    ASSERT_TRUE(waitForReports(1));
    // The record follows the box the drag moved.
    EXPECT_LT(tool->overlayObj()->boundedRect.y(), odd.y() - 0.5 / kH);
}

TEST_F(OverlayTool, TheBoxCentreCannotLeaveTheLivePicture) {
    load(record("overlay_heart", kCentredHalf, 50, 0, 100, Color::white()));
    const Point from = boxCentre() + Point(30, 30);
    press(from);
    moveTo(from + Point(189, 0));  // centre to x 389: taken
    moveTo(from + Point(215, 0));  // x 415: refused, the box stays
    EXPECT_DOUBLE_EQ(boxCentre().x, 389);
    EXPECT_EQ(reports.starts, 2);
    moveTo(from + Point(200, 0));  // counted from the last step taken: x 400 is outside too
    EXPECT_DOUBLE_EQ(boxCentre().x, 389);
    moveTo(from + Point(199, 0));
    EXPECT_DOUBLE_EQ(boxCentre().x, 399);
    release(from + Point(199, 0));
    ASSERT_TRUE(waitForReports(1));
}

TEST_F(OverlayTool, PressesThatMoveNothingReportOnceOnTheRelease) {
    load(record("overlay_heart", kCentredHalf, 50, 0, 100, Color::white()));
    const Rect box = tool->vwImageContainer()->frame();
    struct Case {
        const char* part;
        Point at;
        int64_t mode;
        int clicks;
    };
    const Case cases[] = {
        {"body, no movement", box.center() + Point(30, 30), TransformModeMove, 1},
        {"scale mark", Point(box.maxX() - 8, box.y() + 8), TransformModeScale, 0},
        {"rotate mark", Point(box.maxX() - 8, box.maxY() - 8), TransformModeRotate, 0},
        {"outside the box", Point(20, 20), TransformModeNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        reports.clear();
        press(c.at);
        EXPECT_EQ(tool->tagTransformMode(), c.mode);
        if (c.mode != TransformModeMove) moveTo(c.at + Point(-40, 25));
        release(c.mode != TransformModeMove ? c.at + Point(-40, 25) : c.at);
        EXPECT_EQ(tool->vwImageContainer()->frame(), box);
        EXPECT_EQ(reports.starts, 0);
        EXPECT_EQ(reports.clicks, c.clicks);
        ASSERT_TRUE(waitForReports(1));
        settle();
        EXPECT_EQ(reports.records.size(), 1u);
    }
    // The close mark is a button of its own; the tool passes its click on.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at(Point(box.x() + 10, box.maxY() - 10)));
    EXPECT_EQ(reports.crosses, 1);
}

// A bar across the shape's picture, turned 30 degrees counter-clockwise:
// the mask is black on the turned bar only, the overlay clear there and the
// tint elsewhere.
TEST_F(OverlayTool, TheTurnedSizedTintedShapeIsInTheMaskAndCutOutOfTheOverlay) {
    load(record("", kCentredHalf, 100, 0, 100, Color::white()));
    ImageRef bar = Image::makeByDrawing(Size(100, 100), [](GraphicsContext& c) {
        c.setFillColor(Color::black());
        c.fillRect(Rect(5, 45, 90, 10));
    });
    tool->imageView()->setImage(bar);
    const Color tint(0.2, 0.4, 0.8);
    tool->bgColorWell()->setColor(tint);
    tool->sliderAlpha()->setDoubleValue(153);
    tool->sliderSizeImage()->setDoubleValue(50);
    tool->handleSliderSize(nullptr);
    tool->sliderRotateAngle()->setDoubleValue(30);
    tool->handleSliderRotationAngle(nullptr);
    ASSERT_TRUE(waitForReports(1));
    settle();
    ASSERT_EQ(reports.records.size(), 1u);
    const Point c = boxCentre();
    EXPECT_EQ(tool->vwImageContainer()->frame().size, Size(150, 150));
    const double s = 150 - 40, d = 0.4 * s;  // the shape's side; a point on the bar's axis
    const double t = 30 * std::numbers::pi / 180;
    struct Probe {
        const char* where;
        Point p;
        bool inShape;
    };
    const Probe probes[] = {
        {"turned bar's end", c + Point(d * std::cos(t), d * std::sin(t)), true},
        {"turned bar's other end", c - Point(d * std::cos(t), d * std::sin(t)), true},
        {"centre", c, true},
        {"where the unturned bar would be", c + Point(d, 0), false},
        {"where a clockwise turn would put it", c + Point(d * std::cos(t), -d * std::sin(t)), false},
        {"far outside", Point(10, 10), false},
        {"box corner", c + Point(70, 70), false},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.where);
        const Color m = reports.mask->colorAt(probe.p), o = reports.overlay->colorAt(probe.p);
        EXPECT_DOUBLE_EQ(m.alpha, 1);
        if (probe.inShape) {
            EXPECT_LT(m.red, 0.05);
            EXPECT_LT(o.alpha, 0.02);
        } else {
            EXPECT_GT(m.red, 0.95);
            EXPECT_NEAR(o.alpha, 0.6, 0.02);
            EXPECT_NEAR(o.red, tint.red, 0.03);
            EXPECT_NEAR(o.green, tint.green, 0.03);
            EXPECT_NEAR(o.blue, tint.blue, 0.03);
        }
    }
    EXPECT_EQ(reports.records[0].bgcolor, std::optional<Color>(tint));  // reported opaque
}

TEST_F(OverlayTool, SizesArePercentOfTheSmallerSideKeptOnTheCentre) {
    load(record("overlay_heart", kCentredHalf, 50, 0, 100, Color::white()));
    const Point centre = boxCentre();
    struct Case {
        double percent, side;
    };
    for (Case c : {Case{100, 297}, Case{50, 150}, Case{10, 30}, Case{73, 219}}) {
        SCOPED_TRACE(c.percent);
        tool->sliderSizeImage()->setDoubleValue(c.percent);
        tool->handleSliderSize(tool->sliderSizeImage());
        EXPECT_NEAR(tool->vwImageContainer()->frame().width(), c.side, 1e-4);
        EXPECT_NEAR(tool->vwImageContainer()->frame().height(), c.side, 1e-4);
        EXPECT_NEAR(boxCentre().x, centre.x, 1e-4);
        EXPECT_NEAR(boxCentre().y, centre.y, 1e-4);
        EXPECT_EQ(tool->txtSizeImage()->stringValue(), std::to_string(int(c.percent)));
    }
}

TEST_F(OverlayTool, ResetReturnsToTheDefaultLookAndReportsOnce) {
    load(record("overlay_heart", kCentredHalf, 40, 75, 220, Color(1, 0, 0)));
    tool->btnResetTapped(nullptr);
    EXPECT_EQ(tool->sliderRotateAngle()->doubleValue(), 0);
    EXPECT_EQ(tool->sliderSizeImage()->doubleValue(), 100);
    EXPECT_EQ(tool->sliderAlpha()->doubleValue(), 100);
    EXPECT_EQ(tool->bgColorWell()->color(), Color::white());
    EXPECT_EQ(tool->txtRotateAngle()->stringValue(), "0");
    EXPECT_EQ(tool->txtSizeImage()->stringValue(), "100");
    EXPECT_EQ(tool->txtAlpha()->stringValue(), "100");
    EXPECT_FLOAT_EQ(tool->rotateAngle(), 0);
    EXPECT_NEAR(tool->vwImageContainer()->frame().width(), 297, 1e-4);
    ASSERT_TRUE(waitForReports(1));
    settle();
    ASSERT_EQ(reports.records.size(), 1u);
    const engine::AddOverlayObject& r = reports.records[0];
    EXPECT_FLOAT_EQ(r.alpha, 100);
    EXPECT_FLOAT_EQ(r.angle, 0);
    EXPECT_FLOAT_EQ(r.percentSize, 100);
    EXPECT_EQ(r.bgcolor, std::optional<Color>(Color::white()));
    EXPECT_EQ(r.imgName, std::optional<std::string>("overlay_heart"));
}

// Typed values apply 0.4 s after the keys, held to the slider's range.
TEST_F(OverlayTool, TypedValuesBeyondTheRangeAreHeldToItsEnds) {
    load(record("overlay_heart", kCentredHalf, 50, 0, 100, Color::white()));
    struct Case {
        ui::TextField* field;
        ui::Slider* slider;
        const char* typed;
        const char* shown;
        double value;
    };
    const Case cases[] = {
        {tool->txtRotateAngle(), tool->sliderRotateAngle(), "500", "360", 360},
        {tool->txtRotateAngle(), tool->sliderRotateAngle(), "-5", "0", 0},
        {tool->txtRotateAngle(), tool->sliderRotateAngle(), "45", "45", 45},
        {tool->txtSizeImage(), tool->sliderSizeImage(), "5", "10", 10},
        {tool->txtAlpha(), tool->sliderAlpha(), "300", "255", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* editor = c.field->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        editor->clear();
        reports.clear();
        QTest::keyClicks(editor, c.typed);
        ASSERT_TRUE(waitForReports(1));
        settle();
        EXPECT_EQ(c.field->stringValue(), c.shown);
        EXPECT_DOUBLE_EQ(c.slider->doubleValue(), c.value);
        EXPECT_DOUBLE_EQ(reports.records.back().angle, tool->sliderRotateAngle()->doubleValue());
    }
    EXPECT_FLOAT_EQ(tool->rotateAngle(), 45);
    EXPECT_NEAR(tool->vwImageContainer()->frame().width(), 30, 1e-4);
}

// For a person to look at: tools-overlay.png among the test artefacts.
TEST_F(OverlayTool, PictureOverAPhoto) {
    auto* photo = new ui::ImageView(Rect(0, 0, kW, kH));
    photo->setImageScaling(ui::ImageScaling::AxesIndependently);
    QImage picture(QString::fromStdString(testing_support::examplePhotoPath("messi5.jpg")));
    if (!picture.isNull()) photo->setImage(Image::fromQImage(picture));
    window.contentView()->addSubview(photo, ui::View::Ordering::Below, tool);
    load(record("overlay_heart", kCentredHalf, 70, 20, 140, Color(0.1, 0.1, 0.3)));
    tool->bgimageView()->setHidden(false);
    testing_support::runEventsFor(100);
    QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString::fromStdString(testing_support::artifactPath("tools-overlay.png"))));
    // The veil darkens the corner; the heart's middle shows the photo as it is.
    const testing_support::Rgba corner = testing_support::pixelAt(shot.convertToFormat(QImage::Format_RGBA8888), 5, 5);
    const QImage plain = picture.isNull() ? QImage() : picture.scaled(int(kW), int(kH));
    if (!plain.isNull()) {
        const QColor original = plain.pixelColor(5, 5);
        EXPECT_LT(corner.r + corner.g, original.red() + original.green() + 1);
    }
    // Mid-drag the live picture lays the veil with the shape's piece.
    const Point from = boxCentre() + Point(40, 40);
    press(from);
    moveTo(from + Point(-60, -20));
    testing_support::runEventsFor(100);
    EXPECT_TRUE(window.grab().toImage().save(
        QString::fromStdString(testing_support::artifactPath("tools-overlay-drag.png"))));
    release(from + Point(-60, -20));
    ASSERT_TRUE(waitForReports(1));
}

// Nothing posts it and the tool has nothing to do for it: it is not heard.
TEST_F(OverlayTool, TheRotationNoticeOfTheTextToolIsNotHeard) {
    load(record("overlay_heart", kCentredHalf, 50, 10, 100, Color::white()));
    const uint64_t update = tool->currentUpdate();
    ui::NotificationCenter::defaultCenter().postNotificationName("notificationsWatermarkRotated");
    settle();
    EXPECT_EQ(tool->currentUpdate(), update);
    EXPECT_EQ(reports.ends, 0);
    EXPECT_TRUE(reports.records.empty());
}

namespace {

// The tool takes the keyboard focus when pressed: typing in a number field
// of its panel ends with a press on the tool, as on a view that accepts
// first responder.
TEST_F(OverlayTool, APressOnTheToolEndsEditingInThePanelsNumberFields) {
    load(record("overlay_heart", kCentredHalf, 50, 0, 100, Color::white()));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (ui::TextField* field : {tool->txtRotateAngle(), tool->txtSizeImage(), tool->txtAlpha()}) {
        auto* editor = field->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        ASSERT_EQ(window.focusWidget(), editor);
        const Point empty(20, 20);  // on the tool, away from the shape
        press(empty);
        release(empty);
        EXPECT_NE(window.focusWidget(), editor);
        EXPECT_EQ(window.focusWidget(), tool);
        testing_support::runEventsFor(QApplication::doubleClickInterval() + 50);
    }
}

}  // namespace

namespace {


// The fence of a move is the live picture's frame, not the tool's bounds:
// with the live picture narrower than the tool, the shape's centre stops at
// its edge.
TEST_F(OverlayTool, TheDragFenceIsTheLivePicturesFrame) {
    load(record("overlay_heart", kCentredHalf, 50, 0, 100, Color::white()));
    tool->bgimageView()->setFrame(Rect(0, 0, 300, kH));
    const Point from = boxCentre() + Point(30, 30);
    press(from);
    moveTo(from + Point(99, 0));  // centre to x 299: inside the live picture
    EXPECT_DOUBLE_EQ(boxCentre().x, 299);
    moveTo(from + Point(101, 0));  // x 301: past it, though inside the tool
    EXPECT_DOUBLE_EQ(boxCentre().x, 299);
    release(from + Point(101, 0));
    ASSERT_TRUE(waitForReports(1));
}

// While the shape is dragged the screen shows the live veil; once the drag
// ends it shows the overlay picture reported for that place. The two are
// the same picture.
TEST_F(OverlayTool, TheLiveVeilShowsWhatTheOverlayPictureThen) {
    load(record("overlay_heart", kCentredHalf, 50, 30, 160, Color(0.2, 0.4, 0.9)));
    const Point from = boxCentre() + Point(30, 30);
    press(from);
    moveTo(from + Point(40, -20));
    moveTo(from + Point(60, -30));
    auto* live = dynamic_cast<ImageWatermarkLivePicture*>(tool->bgimageView());
    ASSERT_TRUE(live && live->isShowingPiece());
    const QImage veil = testing_support::screenShotOf(*tool);
    release(from + Point(60, -30));
    ASSERT_TRUE(waitForReports(1));
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return !live->isShowingPiece(); }, 10000));
    const QImage overlay = testing_support::screenShotOf(*tool);
    ASSERT_EQ(veil.size(), overlay.size());
    int worst = 0;
    long differing = 0;
    for (int y = 0; y < veil.height(); ++y)
        for (int x = 0; x < veil.width(); ++x) {
            const QColor a = veil.pixelColor(x, y), b = overlay.pixelColor(x, y);
            const int d = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
            worst = std::max(worst, d);
            if (d > 8) ++differing;
        }
    EXPECT_LT(differing, 60) << "pixels apart, the worst by " << worst;  // the shape's antialiased rim at most
    // The tint shows away from the shape, and the shape is clear of it.
    const testing_support::Rgba tinted = testing_support::pixelAt(overlay, 10, 10);
    EXPECT_GT(tinted.b, tinted.r + 40);
}

}  // namespace
