// The text box's rotate handle and close cross stay within reach of a real
// press whatever the type size and the view's height, and a typed size
// grows the box about its centre. Driven by real keys and mouse presses,
// checked on the frames, the record and the screen.

#include <QLineEdit>

#include "platform/ui/Slider.h"
#include "tests/support/CaseNames.h"
#include "tests/tools/TextToolFixture.h"

using namespace text_tool_tests;

namespace {

using testing_support::PrintTo;

struct ReachCase {
    const char* name;
    double height;  // of the view, points
    const char* size;  // typed into the size field
};

const ReachCase kReachCases[] = {
    {"Short110At300", 110, "300"}, {"Short140At300", 140, "300"}, {"Short172At300", 172, "300"},
    {"Short200At300", 200, "300"}, {"Short110At120", 110, "120"}, {"Short110At40", 110, "40"},
    {"Strip55At40", 55, "40"},     {"Normal500At300", 500, "300"}, {"Normal500At40", 500, "40"},
    {"Normal500At1", 500, "1"},
};

class TextPartsInReach : public TextTool, public ::testing::WithParamInterface<ReachCase> {
protected:
    // Where a part of the box shows: its centre turned with the box.
    Point shownCentreOf(const View* part) const {
        const Rect box = tool->vwTextContainer()->frame();
        const Point c = box.center(), p = centreOf(part);
        const double a = tool->shownBoxTurn() * M_PI / 180, x = p.x - c.x, y = p.y - c.y;
        return Point(c.x + x * std::cos(a) - y * std::sin(a), c.y + x * std::sin(a) + y * std::cos(a));
    }
    bool onView(Point p) const {
        return p.x >= 1 && p.x <= kW - 1 && p.y >= 1 && p.y <= tool->frame().height() - 1;
    }
    void typeSize(const char* text) {
        QLineEdit* field = editorOf(tool->txtFontSize());
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, text);
        ASSERT_TRUE(waitUntil([&] { return !tool->isTypedValuePending(); }));
    }
    // Turns the box by its handle, pressed where it shows, by the angle
    // (degrees counter-clockwise): the pointer goes round the centre from
    // the handle's bearing, wherever the handle lies.
    void turnByHandle(double degrees) {
        const Point handle = shownCentreOf(tool->vwRotate());
        ASSERT_TRUE(onView(handle)) << "the handle shows at " << handle.x << ", " << handle.y;
        const Point c = tool->vwTextContainer()->frame().center();
        const double from = std::atan2(handle.y - c.y, handle.x - c.x), a = from + degrees * M_PI / 180;
        const Point to(c.x + 40 * std::cos(a), c.y + 40 * std::sin(a));
        spin(QApplication::doubleClickInterval() + 100);
        press(handle);
        moveTo(Point((handle.x + to.x) / 2, (handle.y + to.y) / 2));
        moveTo(to);
        release(to);
    }
    // How much of the handle's rect on the screen changes when it is hidden.
    int handlePixelsOnScreen() {
        View* handle = tool->vwRotate();
        const Point c = shownCentreOf(handle);
        const Rect around(c.x - 8, c.y - 8, 16, 16);
        const double h = tool->frame().height();
        auto grab = [&] {
            spin(50);
            return testing_support::screenShotOf(*tool);
        };
        // The box is unturned here: its parts show as themselves.
        const QImage shown = grab();
        handle->setHidden(true);
        const QImage hidden = grab();
        handle->setHidden(false);
        int changed = 0;
        for (int y = int(h - around.maxY()); y < int(h - around.y()); ++y)
            for (int x = int(around.x()); x < int(around.maxX()); ++x) {
                if (x < 0 || y < 0 || x >= shown.width() || y >= shown.height()) continue;
                const QColor a = shown.pixelColor(x, y), b = hidden.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 30)
                    ++changed;
            }
        return changed;
    }
};

}  // namespace

TEST_P(TextPartsInReach, TheHandleAndCrossCanBeTakenAndATypedSizeKeepsTheCentre) {
    const ReachCase& c = GetParam();
    setHeight(c.height);
    tool->btnAddTextWatermarkTapped();
    typeText("Big");
    click(Point(5, 5));  // the text locked
    // A press on the text, beside the handle's column, selects the box.
    const Point text = centreOf(tool->vwTransparent());
    spin(QApplication::doubleClickInterval() + 100);
    click(Point(text.x - 20, text.y));
    ASSERT_FALSE(tool->vwRotate()->isHidden()) << "the box is not selected";
    ASSERT_FALSE(tool->btnCross()->isHidden()) << "the box is not selected";
    const Point before = tool->vwTextContainer()->frame().center();
    ASSERT_TRUE(onView(before));
    typeSize(c.size);
    ASSERT_EQ(tool->txtFontSize()->stringValue(), c.size);
    const Point after = tool->vwTextContainer()->frame().center();
    EXPECT_NEAR(after.x, before.x, 1) << "the box grew about another point than its centre";
    EXPECT_NEAR(after.y, before.y, 1) << "the box grew about another point than its centre";

    // The handle can be pressed where it shows, and turns the box.
    EXPECT_GT(handlePixelsOnScreen(), 40) << "the handle does not show where its frame says";
    turnByHandle(90);
    EXPECT_NEAR(std::remainder(tool->rotateAngle() - 90, 360.0), 0, 2) << tool->rotateAngle();
    // Turned, it is laid where it can be taken again, and turns the box back.
    turnByHandle(-90);
    EXPECT_NEAR(std::remainder(tool->rotateAngle(), 360.0), 0, 2) << tool->rotateAngle();
    EXPECT_NEAR(tool->waterMarkObj()->angle, tool->rotateAngle(), 1e-4);

    // The cross deletes the box where it shows.
    const Point cross = shownCentreOf(tool->btnCross());
    ASSERT_TRUE(onView(cross)) << "the cross shows at " << cross.x << ", " << cross.y;
    ASSERT_FALSE(tool->vwRotate()->frame().intersects(tool->btnCross()->frame())) << "the cross lies on the handle";
    spin(QApplication::doubleClickInterval() + 100);
    click(cross);
    EXPECT_TRUE(waitUntil([&] { return !tool->isEditorBoxShown(); })) << "the cross did not take the press";
    EXPECT_EQ(tool->waterMarkObj(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, TextPartsInReach, ::testing::ValuesIn(kReachCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Moved anywhere its centre may go on a short view, the large box keeps its
// handle and cross on the view; on a normal view they keep their places.
TEST_F(TextTool, AMovedLargeBoxKeepsItsPartsOnAShortView) {
    setHeight(120);
    tool->btnAddTextWatermarkTapped();
    typeText("Big");
    click(Point(5, 5));
    QLineEdit* field = editorOf(tool->txtFontSize());
    field->selectAll();
    QTest::keyClicks(field, "300");
    ASSERT_TRUE(waitUntil([&] { return !tool->isTypedValuePending(); }));
    View* box = tool->vwTextContainer();
    const Point targets[] = {{400, 3}, {400, 117}, {3, 60}, {797, 60}, {60, 110}};
    for (const Point& target : targets) {
        SCOPED_TRACE(testing::Message() << target.x << ", " << target.y);
        // A grip on the text, clear of the handle and the cross, on the view.
        const Rect frame = box->frame();
        const Rect cover = tool->vwTransparent()->frame().offsetBy(frame.x(), frame.y());
        const Rect handle = tool->vwRotate()->frame().offsetBy(frame.x(), frame.y());
        const Rect cross = tool->btnCross()->frame().offsetBy(frame.x(), frame.y());
        std::optional<Point> grip;
        for (double y = 10; y < 110 && !grip; y += 10)
            for (double x = 10; x < kW - 10 && !grip; x += 10) {
                const Point p(x, y);
                if (cover.contains(p) && !handle.insetBy(-3, -3).contains(p) && !cross.insetBy(-3, -3).contains(p))
                    grip = p;
            }
        ASSERT_TRUE(grip);
        const Point c = frame.center(), to(grip->x + target.x - c.x, grip->y + target.y - c.y);
        spin(QApplication::doubleClickInterval() + 100);
        press(*grip);
        for (int k = 1; k <= 8; ++k)
            moveTo(Point(grip->x + (to.x - grip->x) * k / 8, grip->y + (to.y - grip->y) * k / 8));
        release(to);
        EXPECT_NEAR(box->frame().center().x, target.x, 1);
        EXPECT_NEAR(box->frame().center().y, target.y, 1);
        const Point h = centreOf(tool->vwRotate()), x = centreOf(tool->btnCross());
        EXPECT_TRUE(h.y > 0 && h.y < 120 && h.x > 0 && h.x < kW) << "handle at " << h.x << ", " << h.y;
        EXPECT_TRUE(x.y > 0 && x.y < 120 && x.x > 0 && x.x < kW) << "cross at " << x.x << ", " << x.y;
    }
}

TEST_F(TextTool, OnANormalViewTheHandleAndCrossKeepTheirPlaces) {
    tool->btnAddTextWatermarkTapped();
    typeText("Placed");
    click(Point(5, 5));
    for (const Point& target : {Point(400, 497), Point(797, 250), Point(400, 250)}) {
        View* box = tool->vwTextContainer();
        box->setFrameOrigin(Point(target.x - box->frame().width() / 2, target.y - box->frame().height() / 2));
        tool->sizeTextContainerFieldToFit();
        const Rect b = box->frame(), text = tool->textField()->frame();
        EXPECT_NEAR(tool->vwRotate()->frame().y(), text.maxY(), 1e-9) << "the handle left the band over the text";
        EXPECT_NEAR(tool->vwRotate()->frame().height(), 50, 1e-9);
        EXPECT_NEAR(tool->btnCross()->frame().maxX(), b.width() - 4, 1e-9) << "the cross left its corner";
        EXPECT_NEAR(tool->btnCross()->frame().maxY(), b.height() - 4, 1e-9) << "the cross left its corner";
    }
}

namespace {

// A view too narrow for the text beside the handle, or a strip too short for
// the handle over small text, each with the box turned or not.
struct OverlapCase {
    const char* name;
    double width, height;
    const char* size;
    const char* angle;
};

const OverlapCase kOverlapCases[] = {
    {"NarrowAt300", 300, 110, "300", "0"},   {"NarrowAt300Turned", 300, 110, "300", "30"},
    {"StripAt12", 800, 49, "12", "0"},       {"StripAt1Turned", 800, 49, "1", "10"},
    {"StripAt40Turned", 800, 74, "40", "350"},
};

class TextPartsOverlap : public TextTool, public ::testing::WithParamInterface<OverlapCase> {
protected:
    // Where a point of the box (its own points, unturned) shows.
    Point shown(Point local) const {
        const Rect box = tool->vwTextContainer()->frame();
        const Point c = box.center(), p(box.x() + local.x, box.y() + local.y);
        const double a = tool->shownBoxTurn() * M_PI / 180, x = p.x - c.x, y = p.y - c.y;
        return Point(c.x + x * std::cos(a) - y * std::sin(a), c.y + x * std::sin(a) + y * std::cos(a));
    }
    void type(TextField* f, const char* text) {
        QLineEdit* field = editorOf(f);
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, text);
        ASSERT_TRUE(waitUntil([&] { return !tool->isTypedValuePending(); }));
    }
    // A short drag from the point; whether the box moved and whether it turned.
    std::pair<bool, bool> dragFrom(Point p) {
        const Rect before = tool->vwTextContainer()->frame();
        const double turn = tool->rotateAngle();
        spin(QApplication::doubleClickInterval() + 100);
        const Point c = before.center(), v(p.x - c.x, p.y - c.y);
        const double d = std::max(1.0, std::hypot(v.x, v.y));
        // Across the line from the centre, and towards it: a move and a turn both show.
        const Point to(std::round(p.x - v.y / d * 6 - v.x / d * 3), std::round(p.y + v.x / d * 6 - v.y / d * 3));
        drag(p, to);
        return {!(tool->vwTextContainer()->frame().origin == before.origin), std::abs(tool->rotateAngle() - turn) > 0.5};
    }
};

}  // namespace

// Where parts overlap, a press takes the one drawn on top, turned or not:
// the cross, then the handle, then the text; the text keeps a place of its
// own, and small text is not covered by the handle at all.
TEST_P(TextPartsOverlap, APressTakesThePartDrawnOnTop) {
    const OverlapCase& c = GetParam();
    tool->setFrame(Rect(0, 0, c.width, c.height));
    NotificationCenter::defaultCenter().postNotificationName(tools::kNotificationWindowEndResizing);
    tool->btnAddTextWatermarkTapped();
    typeText("Big");
    click(Point(c.width - 3, 3));  // the text locked
    spin(QApplication::doubleClickInterval() + 100);
    const Point text = centreOf(tool->vwTransparent());
    const Point press(std::clamp(text.x, 10.0, c.width - 10), text.y);
    click(press);  // selected
    // The box's centre to the view's middle, by its text.
    const Point centre = tool->vwTextContainer()->frame().center();
    spin(QApplication::doubleClickInterval() + 100);
    drag(press, Point(press.x + std::round(c.width / 2 - centre.x), press.y + std::round(c.height / 2 - centre.y)));
    type(tool->txtFontSize(), c.size);
    type(tool->txtRotateAngle(), c.angle);
    ASSERT_NEAR(tool->shownBoxTurn(), std::atof(c.angle), 1e-6);
    ASSERT_FALSE(tool->vwRotate()->isHidden()) << "box " << tool->vwTextContainer()->frame().x() << ", "
                                                << tool->vwTextContainer()->frame().y() << " "
                                                << tool->vwTextContainer()->frame().width() << " text " << text.x << ", " << text.y;
    auto onView = [&](Point p) { return p.x >= 1 && p.x <= c.width - 1 && p.y >= 1 && p.y <= c.height - 1; };

    const Rect cover = tool->vwTransparent()->frame(), handle = tool->vwRotate()->frame();
    const bool small = std::atoi(c.size) <= 40;
    if (small) {
        EXPECT_FALSE(handle.intersects(tool->textField()->frame())) << "the handle covers small text";
        EXPECT_FALSE(tool->btnCross()->frame().intersects(tool->textField()->frame())) << "the cross covers small text";
    }

    // The handle where it shows, over the text or not, turns the box.
    const Point h = shown(Point(handle.midX(), handle.midY()));
    ASSERT_TRUE(onView(h)) << "the handle shows at " << h.x << ", " << h.y;
    const auto [movedByHandle, turnedByHandle] = dragFrom(Point(std::round(h.x), std::round(h.y)));
    EXPECT_TRUE(turnedByHandle && !movedByHandle) << "the handle did not take the press";

    // The text clear of the handle and the cross, on the view, moves it.
    const Rect handleNow = tool->vwRotate()->frame(), crossNow = tool->btnCross()->frame();
    std::optional<Point> grip;
    for (double y = cover.y() + 3; y <= cover.maxY() - 3 && !grip; y += 2)
        for (double x = cover.x() + 3; x <= cover.maxX() - 3 && !grip; x += 2) {
            if (handleNow.insetBy(-3, -3).contains(Point(x, y)) || crossNow.insetBy(-3, -3).contains(Point(x, y))) continue;
            if (const Point p = shown(Point(x, y)); onView(p)) grip = Point(std::round(p.x), std::round(p.y));
        }
    ASSERT_TRUE(grip) << "no point of the text is free of the handle and the cross";
    const auto [movedByText, turnedByText] = dragFrom(*grip);
    EXPECT_TRUE(movedByText && !turnedByText) << "the text did not take the press";
    if (handleNow.intersects(cover)) {
        // Where the handle lies over the text, a press there turns the box.
        const Rect both = handleNow.intersection(cover);
        const Point p = shown(Point(both.midX(), both.midY()));
        if (onView(p)) {
            const auto [moved, turned] = dragFrom(Point(std::round(p.x), std::round(p.y)));
            EXPECT_TRUE(turned && !moved) << "the text under the handle took the press";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TextPartsOverlap, ::testing::ValuesIn(kOverlapCases),
                         [](const auto& info) { return std::string(info.param.name); });
