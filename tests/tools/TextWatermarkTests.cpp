// The text tool in a shown window with its panel's controls, driven by real
// clicks, drags and keys: boxes added, typed, moved, turned, selected and
// deleted; styling reaching the record; records kept as fractions.

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

#include "platform/ui/Slider.h"
#include "resources/ImageResources.h"
#include "tests/support/CaseNames.h"
#include "tests/tools/TextToolFixture.h"
#include "tools/TextWatermarkViewParts.h"

using namespace text_tool_tests;

TEST_F(TextTool, AddTypeMoveDeleteABox) {
    tool->btnAddTextWatermarkTapped();
    ASSERT_TRUE(tool->isEditorBoxShown());
    ASSERT_NE(tool->waterMarkObj(), nullptr);
    // The empty text area lies 200 points left of the centre line, 387 × 50,
    // in a 451 × 150 box.
    const Rect box = tool->vwTextContainer()->frame();
    EXPECT_EQ(box.size, Size(451, 150));
    EXPECT_EQ(Point(box.x() + 32, box.y() + 50), Point(kW / 2 - 200, kH / 2 - 20));

    typeText("Hello\nthere");
    EXPECT_EQ(tool->textField()->stringValue(), "Hello\nthere");
    // Two lines: the box grows to their measured height.
    EXPECT_GT(tool->textField()->frame().height(), 10);
    EXPECT_TRUE(delegate.lastList.empty());

    tool->btnApplyTextWatermarkTapped();
    ASSERT_EQ(delegate.lastList.size(), 1u);
    WatermarkRef record = delegate.lastList[0];
    EXPECT_EQ(record->txtStr, "Hello\nthere");
    EXPECT_FALSE(tool->isEditorBoxShown());
    const Rect placed = tool->convertedRectToFrameBase(record->boundedRect);
    EXPECT_EQ(tool->renderedTextAt(0)->frame(), placed);

    // A click on the rendered text opens it; a drag on its text moves it.
    click(placed.center());
    ASSERT_EQ(tool->waterMarkObj(), record);
    EXPECT_TRUE(tool->renderedTextAt(0)->isHidden());
    const Point grip = centreOf(tool->vwTransparent());
    drag(grip, Point(grip.x + 40, grip.y - 30));
    tool->btnApplyTextWatermarkTapped();
    const Rect moved = tool->convertedRectToFrameBase(record->boundedRect);
    EXPECT_NEAR(moved.x(), placed.x() + 40, 1e-6);
    EXPECT_NEAR(moved.y(), placed.y() - 30, 1e-6);
    ASSERT_EQ(delegate.lastList.size(), 1u);

    // A drag that would take the box's centre off the view is refused.
    click(moved.center());
    const Point grip2 = centreOf(tool->vwTransparent());
    const Rect before = tool->vwTextContainer()->frame();
    drag(grip2, Point(grip2.x, -2000 + grip2.y));
    EXPECT_EQ(tool->vwTextContainer()->frame(), before);

    // The Delete menu's notification removes the open record.
    NotificationCenter::defaultCenter().postNotificationName(tools::kNotificationDeleteKeyFromMenuTapped);
    EXPECT_TRUE(delegate.lastList.empty());
    EXPECT_EQ(delegate.lastOpen, nullptr);
    EXPECT_EQ(tool->renderedTextAt(0), nullptr);
    EXPECT_FALSE(tool->isEditorBoxShown());
}

TEST_F(TextTool, DoubleClickOnTheLockedTextMakesItEditable) {
    WatermarkRef record = addCommitted("Hi");
    click(tool->convertedRectToFrameBase(record->boundedRect).center());
    ASSERT_FALSE(tool->textField()->isEditable());
    const Point grip = centreOf(tool->vwTransparent());
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at(grip));
    ASSERT_TRUE(waitUntil([&] { return tool->textField()->isEditable() && tool->textField()->hasKeyboardFocus(); }));
    QTest::keyClicks(editor(), "!");
    tool->btnApplyTextWatermarkTapped();
    EXPECT_EQ(record->txtStr, "Hi!");
}

// The handle follows the pointer: above, left of, below and right of the
// box's centre give 0, 90, 180 and 270 degrees, whether the press lands on
// the live handle or on the turned picture of the box.
TEST_F(TextTool, TurningByTheHandle) {
    WatermarkRef record = addCommitted("Turn me");
    click(tool->convertedRectToFrameBase(record->boundedRect).center());
    struct Case {
        double dx, dy, angle;
    };
    const Case cases[] = {{0, 150, 0}, {-150, 0, 90}, {0, -150, 180}, {150, 0, 270}, {0, 150, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const Point centre = tool->vwTextContainer()->frame().center();
        // Where the handle shows now: turned with the box about its centre.
        const Point handle = centreOf(tool->vwRotate());
        const double a = tool->rotateAngle() * M_PI / 180, hx = handle.x - centre.x, hy = handle.y - centre.y;
        const Point shown(centre.x + hx * std::cos(a) - hy * std::sin(a), centre.y + hx * std::sin(a) + hy * std::cos(a));
        // Far enough from the last press not to make a double-click of it.
        spin(QApplication::doubleClickInterval() + 100);
        press(shown);
        moveTo(Point(centre.x + c.dx / 2, centre.y + c.dy / 2));
        moveTo(Point(centre.x + c.dx, centre.y + c.dy));
        release(Point(centre.x + c.dx, centre.y + c.dy));
        const double got = std::fmod(tool->rotateAngle() + 360, 360);
        EXPECT_LT(std::fabs(std::remainder(got - c.angle, 360.0)), 1.0) << got;
        EXPECT_FLOAT_EQ(record->angle, tool->rotateAngle());
        EXPECT_NEAR(tool->sliderRotateAngle()->doubleValue(), tool->rotateAngle(), 1e-3);
        EXPECT_NEAR(std::fmod(tool->shownBoxTurn() + 360, 360), std::fmod(tool->rotateAngle() + 360, 360), 1e-3);
    }
    tool->btnApplyTextWatermarkTapped();
    EXPECT_NEAR(tool->renderedTextAt(0)->frameCenterRotation(), record->angle, 1e-6);
}

TEST_F(TextTool, StylingReachesTheOpenRecord) {
    tool->btnAddTextWatermarkTapped();
    typeText("Style");
    WatermarkRef record = tool->waterMarkObj();
    View* panel = dynamic_cast<View*>(panelObjects.at(0).get());
    ASSERT_NE(panel, nullptr);
    std::vector<ColorWell*> wells;
    for (View* v : panel->subviews())
        if (auto* w = dynamic_cast<ColorWell*>(v)) wells.push_back(w);
    ASSERT_EQ(wells.size(), 3u);
    const Color colours[] = {Color(0, 0, 1), Color(0, 1, 0), Color(1, 1, 0, 0.5)};
    for (ColorWell* w : wells) {
        w->setColor(colours[w->tag()]);
        w->sendAction();
    }
    EXPECT_EQ(record->color, colours[0]);
    EXPECT_EQ(record->strokeColor, colours[1]);
    EXPECT_EQ(record->bgColor, colours[2]);

    struct Align {
        const char* action;
        int alignment;
    };
    for (Align a : {Align{"btnCenterAlignTextWatermarkTapped:", 2}, Align{"btnRightAlignTextWatermarkTapped:", 1},
                    Align{"btnLeftAlignTextWatermarkTapped:", 0}}) {
        ASSERT_TRUE(tool->tryToPerform(a.action, nullptr));
        EXPECT_EQ(record->alignment, a.alignment);
        EXPECT_EQ(tool->textField()->stringValue(), "Style");
    }

    tool->sliderAlpha()->setDoubleValue(0.4);
    tool->sliderAlpha()->sendAction();
    EXPECT_FLOAT_EQ(record->alpha, 0.4f);
    EXPECT_EQ(tool->txtAlpha()->stringValue(), "0.4");

    tool->setFontFamilyName("DejaVu Serif");
    EXPECT_EQ(record->fontName, "DejaVu Serif");
    EXPECT_EQ(tool->txtFontSize()->intValue(), 40);

    // A typed rotation outside the slider's range becomes its limit.
    QLineEdit* rotation = editorOf(tool->txtRotateAngle());
    rotation->selectAll();
    QTest::keyClicks(rotation, "500");
    ASSERT_TRUE(waitUntil([&] { return !tool->isTypedValuePending(); }));
    EXPECT_EQ(tool->txtRotateAngle()->stringValue(), "360");
    EXPECT_FLOAT_EQ(record->angle, 360);

    tool->btnApplyTextWatermarkTapped();
    const auto* label = static_cast<tools::TextWatermarkLabel*>(tool->renderedTextAt(0));
    EXPECT_EQ(label->attributes().foregroundColor, colours[0]);
    EXPECT_EQ(label->attributes().strokeColor, colours[1]);
    EXPECT_EQ(tool->renderedBackgroundAt(0)->backgroundColor(), colours[2]);
    EXPECT_NEAR(label->textAlpha(), 0.4, 1e-6);
}

// Each keystroke re-arms the one pending apply: nothing is applied before
// the delay has passed since the last key, and then the whole number is.
TEST_F(TextTool, TypedSizeAppliedOnceAfterTheLastKey) {
    tool->btnAddTextWatermarkTapped();
    typeText("Size");
    WatermarkRef record = tool->waterMarkObj();
    QLineEdit* size = editorOf(tool->txtFontSize());
    size->selectAll();
    QElapsedTimer clock;
    clock.start();
    QTest::keyClicks(size, "1");
    spin(500);
    QTest::keyClicks(size, "2");
    spin(500);
    QTest::keyClicks(size, "0");
    const qint64 lastKey = clock.elapsed();
    ASSERT_TRUE(waitUntil([&] { return record->fontSize != float(40 / kH); }));
    EXPECT_GE(clock.elapsed() - lastKey, qint64(TextWatermarkView::kTypedSizeDelay * 1000) - 20);
    EXPECT_FLOAT_EQ(record->fontSize, float(120 / kH));
    EXPECT_FALSE(tool->isTypedValuePending());

    // Out of range: 0 becomes 1, 500 becomes 300.
    for (auto [typed, shown] : {std::pair{"0", 1}, std::pair{"500", 300}}) {
        size->selectAll();
        QTest::keyClicks(size, typed);
        ASSERT_TRUE(waitUntil([&] { return !tool->isTypedValuePending(); }));
        EXPECT_EQ(tool->txtFontSize()->intValue(), shown);
        EXPECT_FLOAT_EQ(record->fontSize, float(shown / kH));
    }
    tool->btnApplyTextWatermarkTapped();
    EXPECT_FLOAT_EQ(record->fontSize, float(300 / kH));
}

TEST_F(TextTool, RecordsKeepTheirFractionsThroughAResize) {
    WatermarkRef record = addCommitted("Resize");
    const Rect fractions = record->boundedRect;
    const float size = record->fontSize;
    setHeight(300);
    EXPECT_EQ(record->boundedRect, fractions);
    EXPECT_EQ(record->fontSize, size);
    EXPECT_EQ(tool->renderedTextAt(0)->frame(), tool->convertedRectToFrameBase(fractions));
    const auto* label = static_cast<tools::TextWatermarkLabel*>(tool->renderedTextAt(0));
    EXPECT_EQ(label->attributes().font.pointSize(), std::round(size * 300) - 1);
    EXPECT_EQ(tool->waterMarkObj(), nullptr);
}

// Later records are drawn over earlier ones, yet a click where they
// overlap opens the earliest record in the list; where only the later one
// lies, it opens that one.
TEST_F(TextTool, TheEarliestBoxWinsTheClick) {
    WatermarkRef first = addCommitted("First");
    WatermarkRef second = addCommitted("Second, a longer line");
    // The new box starts where the first did: they overlap.
    const Rect a = tool->convertedRectToFrameBase(first->boundedRect);
    const Rect b = tool->convertedRectToFrameBase(second->boundedRect);
    ASSERT_TRUE(a.intersects(b));
    ASSERT_GT(b.maxX(), a.maxX() + 10);
    click(a.intersection(b).center());
    EXPECT_EQ(tool->waterMarkObj(), first);
    tool->btnApplyTextWatermarkTapped();
    spin(QApplication::doubleClickInterval() + 50);
    click(Point(b.maxX() - 5, b.center().y));
    EXPECT_EQ(tool->waterMarkObj(), second);
}

// A turned record is hit anywhere inside the bounding box of its turned
// text, also where its unturned rectangle does not reach.
TEST_F(TextTool, AClickInsideATurnedBoxsBoundsSelectsIt) {
    WatermarkRef record = addCommitted("A rather long line of text");
    tool->setWaterMarkObjectAsEditable(record);
    tool->sliderRotateAngle()->setDoubleValue(90);
    tool->handleSliderRotationAngle();
    tool->applyWatermarksOnImage();
    ASSERT_FLOAT_EQ(record->angle, 90);
    const Rect r = tool->convertedRectToFrameBase(record->boundedRect);
    ASSERT_GT(r.width(), 2 * r.height());
    // Above the centre, within the turned text's reach but off its rectangle.
    const Point turnedOnly(r.midX(), r.midY() + 0.4 * r.width());
    ASSERT_FALSE(r.contains(turnedOnly));
    spin(QApplication::doubleClickInterval() + 100);
    click(Point(r.maxX() + 30, r.midY()));  // beside both: nothing opens
    EXPECT_FALSE(tool->isEditorBoxShown());
    spin(QApplication::doubleClickInterval() + 100);
    click(turnedOnly);
    EXPECT_EQ(tool->waterMarkObj(), record);
    EXPECT_TRUE(tool->isEditorBoxShown());
}

// A move may take the box's centre right onto the view's right and top
// edges, never past them, nor onto the left or bottom edge.
TEST_F(TextTool, AMovedBoxsCentreStaysOnTheView) {
    WatermarkRef record = addCommitted("Edge");
    click(tool->convertedRectToFrameBase(record->boundedRect).center());
    ASSERT_EQ(tool->waterMarkObj(), record);
    View* box = tool->vwTextContainer();
    // The centre on whole points, so whole pointer steps reach the edges exactly.
    const Size size = box->frame().size;
    box->setFrameOrigin(Point(400 - size.width / 2, 250 - size.height / 2));
    auto centre = [&] { return box->frame().center(); };
    struct Step {
        double dx, dy;
        bool taken;
    };
    // Each drag is measured from the centre at its press; a refused step
    // leaves the box where the last one took it.
    const std::vector<std::vector<Step>> drags = {
        {{400, 0, true}, {401, 0, false}},     // right edge: on it, past it
        {{0, 250, true}, {0, 251, false}},     // top edge
        {{-800, 0, false}, {-799, 0, true}},   // left edge: on it refused, one in taken
        {{0, -500, false}, {0, -499, true}},   // bottom edge
    };
    for (const auto& steps : drags) {
        spin(QApplication::doubleClickInterval() + 100);
        // A point of the drag cover that lies on the view.
        const Rect cover = tool->vwTransparent()->frame().offsetBy(box->frame().x(), box->frame().y());
        const Point grip = cover.intersection(Rect(5, 5, kW - 10, kH - 10)).center(), start = centre();
        press(grip);
        Point last = start;
        for (const Step& s : steps) {
            SCOPED_TRACE(testing::Message() << s.dx << ", " << s.dy);
            moveTo(Point(grip.x + s.dx, grip.y + s.dy));
            const Point wanted(start.x + s.dx, start.y + s.dy);
            EXPECT_EQ(centre(), s.taken ? wanted : last);
            if (s.taken) last = wanted;
        }
        release(Point(grip.x + steps.back().dx, grip.y + steps.back().dy));
    }
}

// Opening a record tells the delegate its font family, whose name the
// screen shows.
TEST_F(TextTool, OpeningARecordTellsItsFontFamily) {
    WatermarkRef serif = addCommitted("Serif");
    tool->setWaterMarkObjectAsEditable(serif);
    tool->setFontFamilyName("DejaVu Serif");
    tool->applyWatermarksOnImage();
    WatermarkRef plain = addCommitted("Plain");
    const Rect a = tool->convertedRectToFrameBase(serif->boundedRect);
    const Rect b = tool->convertedRectToFrameBase(plain->boundedRect);
    // Apart, so each click finds its own record.
    tool->setWaterMarkObjectAsEditable(plain);
    tool->vwTextContainer()->setFrameOrigin(Point(tool->vwTextContainer()->frame().x(), 60));
    tool->applyWatermarksOnImage();
    const Rect moved = tool->convertedRectToFrameBase(plain->boundedRect);
    ASSERT_FALSE(a.intersects(moved)) << b.y();
    delegate.families.clear();
    spin(QApplication::doubleClickInterval() + 100);
    click(a.center());
    ASSERT_EQ(tool->waterMarkObj(), serif);
    ASSERT_FALSE(delegate.families.empty());
    EXPECT_EQ(delegate.families.back(), "DejaVu Serif");
    spin(QApplication::doubleClickInterval() + 100);
    click(moved.center());
    ASSERT_EQ(tool->waterMarkObj(), plain);
    EXPECT_EQ(delegate.families.back(), "Helvetica");
}

// Opening and committing a record a hundred times changes nothing of it,
// at view heights where its size fraction times the height comes back a
// hair under the whole point size.
TEST_F(TextTool, HundredRoundTripsLeaveARecordUnchanged) {
    int tried = 0;
    for (double h = 300; h < 500 && tried < 2; ++h) {
        if (double(float(40 / h)) * h >= 40) continue;
        ++tried;
        SCOPED_TRACE(h);
        setHeight(h);
        WatermarkRef record = addCommitted("Round trip");
        const engine::AddWatermarkObject start = *record;
        for (int i = 0; i < 100; ++i) {
            tool->setWaterMarkObjectAsEditable(record);
            tool->applyWatermarksOnImage();
        }
        EXPECT_EQ(record->fontSize, start.fontSize);
        EXPECT_EQ(record->boundedRect, start.boundedRect);
        EXPECT_EQ(tool->txtFontSize()->intValue(), 40);
    }
    EXPECT_EQ(tried, 2);
}

// Visiting the tool without typing keeps no record; a listed record whose
// text was emptied goes.
TEST_F(TextTool, BoxesWithoutTextAreNotKept) {
    tool->btnAddTextWatermarkTapped();
    tool->btnAddTextWatermarkTapped();
    NotificationCenter::defaultCenter().postNotificationName(tools::kNotificationSaveChnagesUnsaved);
    EXPECT_TRUE(tool->arrWatermarkObjects().empty());
    EXPECT_TRUE(tool->vwWaterMarksContaner()->subviews().empty());

    WatermarkRef record = addCommitted("Gone");
    ASSERT_EQ(tool->arrWatermarkObjects().size(), 1u);
    tool->setWaterMarkObjectAsEditable(record);
    tool->textField()->setStringValue("");
    tool->applyWatermarksOnImage();
    EXPECT_TRUE(tool->arrWatermarkObjects().empty());
    EXPECT_TRUE(delegate.lastList.empty());
    // 0.2 s after the save notice an empty box is turned back to 0.
    tool->sliderRotateAngle()->setDoubleValue(45);
    tool->handleSliderRotationAngle();
    NotificationCenter::defaultCenter().postNotificationName(tools::kNotificationSaveChnagesUnsaved);
    ASSERT_TRUE(waitUntil([&] { return tool->rotateAngle() == 0; }));
}

TEST_F(TextTool, AViewWithoutSizeHasNoBoxes) {
    tool->setFrame(Rect(0, 0, 0, 0));
    tool->btnAddTextWatermarkTapped();
    EXPECT_EQ(tool->waterMarkObj(), nullptr);
    EXPECT_FALSE(tool->isEditorBoxShown());
    tool->applyWatermarksOnImage();
    NotificationCenter::defaultCenter().postNotificationName(tools::kNotificationWindowResized);
    EXPECT_TRUE(tool->arrWatermarkObjects().empty());

    // A committed record hides while the view has no size and comes back.
    tool->setFrame(Rect(0, 0, kW, kH));
    WatermarkRef record = addCommitted("Back");
    setHeight(0);
    EXPECT_TRUE(tool->renderedTextAt(0)->isHidden());
    EXPECT_EQ(record->boundedRect.width() > 0, true);
    setHeight(kH);
    EXPECT_FALSE(tool->renderedTextAt(0)->isHidden());
    EXPECT_EQ(tool->renderedTextAt(0)->frame(), tool->convertedRectToFrameBase(record->boundedRect));
}

// For a person to look at: a turned open box and two rendered boxes over
// a photograph (text-tool.png among the test artefacts).
TEST_F(TextTool, PictureOfTurnedAndRenderedBoxes) {
    WatermarkRef first = addCommitted("Rendered one");
    WatermarkRef second = addCommitted("Rendered two");
    first->bgColor = Color(0, 0, 0, 0.4);
    tool->setWaterMarkObjectAsEditable(first);
    tool->sliderRotateAngle()->setDoubleValue(20);
    tool->handleSliderRotationAngle();
    tool->applyWatermarksOnImage();
    (void)second;
    tool->btnAddTextWatermarkTapped();
    typeText("Turned box");
    tool->vwTextContainer()->setFrameOrigin(Point(200, 40));
    tool->sliderRotateAngle()->setDoubleValue(30);
    tool->disableTextEvents();
    tool->textBoxSelected(true);
    spin(200);
    QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString::fromStdString(testing_support::artifactPath("text-tool.png"))));
    EXPECT_NEAR(tool->shownBoxTurn(), 30, 1e-6);
}

namespace {

// The box's delete button works on the live box and on its turned picture,
// where the press is found in the box's own frame.
TEST_F(TextTool, TheBoxsDeleteButtonRemovesTheRecord) {
    for (double angle : {0.0, 90.0}) {
        SCOPED_TRACE(angle);
        WatermarkRef record = addCommitted("Delete me");
        spin(QApplication::doubleClickInterval() + 100);
        click(tool->convertedRectToFrameBase(record->boundedRect).center());
        ASSERT_EQ(tool->waterMarkObj(), record);
        tool->sliderRotateAngle()->setDoubleValue(angle);
        tool->handleSliderRotationAngle();
        const Rect box = tool->vwTextContainer()->frame();
        const Point centre = box.center(), cross = centreOf(tool->btnCross());
        const double a = angle * M_PI / 180, x = cross.x - centre.x, y = cross.y - centre.y;
        spin(QApplication::doubleClickInterval() + 100);
        click(Point(centre.x + x * std::cos(a) - y * std::sin(a), centre.y + x * std::sin(a) + y * std::cos(a)));
        EXPECT_EQ(tool->waterMarkObj(), nullptr);
        EXPECT_TRUE(tool->arrWatermarkObjects().empty());
        EXPECT_FALSE(tool->isEditorBoxShown());
    }
}

}  // namespace

namespace {

// Return and Tab are the text tool's to handle: both go into the text.
TEST_F(TextTool, ReturnAndTabGoIntoTheText) {
    tool->btnAddTextWatermarkTapped();
    tool->enableTextEvents();
    typeText("a\nb");
    QTest::keyClick(editor(), Qt::Key_Tab);
    QTest::keyClicks(editor(), "c");
    EXPECT_EQ(tool->textField()->stringValue(), "a\nb\tc");
    EXPECT_TRUE(tool->textField()->hasKeyboardFocus());
}

// While the box is moved its drag cover shows the open hand, and a click on
// the view leaves no control holding the keys.
TEST_F(TextTool, MovingShowsTheOpenHandAndAClickOnTheViewTakesTheKeysFromEveryControl) {
    WatermarkRef record = addCommitted("Hi");
    click(tool->convertedRectToFrameBase(record->boundedRect).center());
    const Point grip = centreOf(tool->vwTransparent());
    drag(grip, Point(grip.x + 20, grip.y));
    bool openHand = false;
    for (const CursorRect& r : tool->vwTransparent()->cursorRects())
        openHand |= r.cursor == Cursor::openHandCursor() && r.rect == tool->vwTransparent()->bounds();
    EXPECT_TRUE(openHand);

    // A field of the window beside the tool, holding the keys.
    auto* field = new TextField(Rect(kW - 130, 10, 120, 22));
    window.contentView()->addSubview(field);
    QLineEdit* typing = editorOf(field);
    ASSERT_NE(typing, nullptr);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    typing->setFocus();
    ASSERT_EQ(window.focusWidget(), typing);
    click(Point(20, 20));  // empty space of the tool
    EXPECT_EQ(window.focusWidget(), nullptr);
}

}  // namespace

namespace {

const tools::TextWatermarkLabel* labelAt(const TextWatermarkView* tool, size_t i) {
    return static_cast<const tools::TextWatermarkLabel*>(tool->renderedTextAt(i));
}

// After Apply the record stays open with its box hidden; a size typed then
// is kept as a fraction of the view's height, shows at once on its rendered
// box, and a resize scales it with the view instead of reading it as points.
TEST_F(TextTool, ASizeTypedAfterApplyIsAFractionThatFollowsAResize) {
    WatermarkRef record = addCommitted("HELLO");
    ASSERT_EQ(tool->waterMarkObj(), record);
    ASSERT_FALSE(tool->isEditorBoxShown());
    QLineEdit* size = editorOf(tool->txtFontSize());
    size->selectAll();
    QTest::keyClicks(size, "60");
    ASSERT_TRUE(waitUntil([&] { return !tool->isTypedValuePending(); }));
    EXPECT_FLOAT_EQ(record->fontSize, float(60 / kH));
    EXPECT_EQ(labelAt(tool, 0)->attributes().font.pointSize(), 59) << "the preview shows the typed size";
    EXPECT_EQ(tool->renderedTextAt(0)->frame(), tool->convertedRectToFrameBase(record->boundedRect));

    setHeight(250);
    EXPECT_FLOAT_EQ(record->fontSize, float(60 / kH));
    EXPECT_EQ(labelAt(tool, 0)->attributes().font.pointSize(), 29);
    EXPECT_EQ(tool->waterMarkObj(), nullptr);
}

// Leaving the tool commits the box; a typed size that lands after that
// still leaves the listed record a fraction.
TEST_F(TextTool, ASizeTypedJustBeforeLeavingTheToolStaysAFraction) {
    tool->btnAddTextWatermarkTapped();
    typeText("HELLO");
    WatermarkRef record = tool->waterMarkObj();
    QLineEdit* size = editorOf(tool->txtFontSize());
    size->selectAll();
    QTest::keyClicks(size, "60");
    ASSERT_TRUE(tool->isTypedValuePending());
    NotificationCenter::defaultCenter().postNotificationName(tools::kNotificationSaveChnagesUnsaved);
    ASSERT_EQ(delegate.lastList.size(), 1u);
    EXPECT_FLOAT_EQ(record->fontSize, float(60 / kH));
    ASSERT_TRUE(waitUntil([&] { return !tool->isTypedValuePending(); }));
    EXPECT_FLOAT_EQ(record->fontSize, float(60 / kH));
    EXPECT_EQ(labelAt(tool, 0)->attributes().font.pointSize(), 59);
    ASSERT_EQ(delegate.lastList.size(), 1u);
}

}  // namespace

namespace {

// The set-up that nothing calls opens a fresh record in a 120-point box in
// the middle; the flips turn the box and keep their flags.
TEST_F(TextTool, TheCarriedSetUpAndFlips) {
    WatermarkRef listed = addCommitted("Listed");
    const engine::AddWatermarkObject before = *listed;
    tool->initSetup();
    WatermarkRef fresh = tool->waterMarkObj();
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, listed);
    EXPECT_NE(fresh->tagId, listed->tagId) << "its commit can never replace a listed record";
    EXPECT_EQ(fresh->fontName, "Helvetica");
    EXPECT_FLOAT_EQ(fresh->fontSize, float(20 / kH));
    EXPECT_EQ(fresh->color, Color(1, 0, 0));
    EXPECT_EQ(fresh->alignment, 0);
    EXPECT_EQ(fresh->txtStr, "");
    EXPECT_EQ(tool->textField()->textAttributes().font.pointSize(), 20);
    EXPECT_EQ(tool->textField()->textAttributes().foregroundColor, Color(1, 0, 0));
    // Framed at (W / 2 − 80, H / 2 − 80), then fitted to the empty text from there.
    EXPECT_EQ(tool->vwTextContainer()->frame().origin, Point(kW / 2 - 80, kH / 2 - 80));
    EXPECT_EQ(tool->textField()->frame().origin, Point(32, 50));
    EXPECT_TRUE(waitUntil([&] { return tool->textField()->hasKeyboardFocus(); }));
    EXPECT_EQ(*listed, before);

    EXPECT_FALSE(tool->flipHorizontal());
    EXPECT_FALSE(tool->flipVertical());
    tool->btnAddTextWatermarkTapped();  // a box on show
    ASSERT_TRUE(tool->isEditorBoxShown());
    tool->setHorizontalFlipWithFlag(true);
    EXPECT_TRUE(tool->flipHorizontal());
    EXPECT_NEAR(tool->shownBoxTurn(), 180, 1e-9);
    tool->setVerticalFlipWithFlag(true);
    EXPECT_TRUE(tool->flipVertical());
    EXPECT_NEAR(tool->shownBoxTurn(), 270, 1e-9);
    tool->setHorizontalFlipWithFlag(false);
    EXPECT_FALSE(tool->flipHorizontal());
    EXPECT_TRUE(tool->flipVertical());
    EXPECT_EQ(tool->shownBoxTurn(), 0);
    // The fields that nothing uses stand at their first values.
    EXPECT_EQ(tool->trackingRect(), 0);
    EXPECT_FALSE(tool->enabledEditing());
    EXPECT_EQ(tool->flagCurrentAttachPopupType(), 0);
    EXPECT_EQ(tool->boxAroundText(), nullptr);
    EXPECT_EQ(tool->btnCenter(), nullptr);
    EXPECT_EQ(tool->btnRotate(), nullptr);
    EXPECT_EQ(tool->bgImgVw(), nullptr);
}

}  // namespace

namespace {

// Two quick double clicks each make the text editable half a second later:
// the second does not cancel the first. Once the first has run the text is
// locked again, and the second's own step opens it once more.
TEST_F(TextTool, EachDoubleClickMakesTheTextEditableOnItsOwn) {
    WatermarkRef record = addCommitted("Hi");
    click(tool->convertedRectToFrameBase(record->boundedRect).center());
    ASSERT_FALSE(tool->textField()->isEditable());
    const Point grip = centreOf(tool->vwTransparent());
    spin(QApplication::doubleClickInterval() + 50);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at(grip));
    const int one = tool->enableTextEventsPending();
    EXPECT_GE(one, 1);
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at(grip));
    EXPECT_GE(tool->enableTextEventsPending(), one + 1) << "the second double click has a step of its own";
    EXPECT_FALSE(tool->textField()->isEditable());
    ASSERT_TRUE(waitUntil([&] { return tool->enableTextEventsPending() < one + 1; }));
    EXPECT_GE(clock.elapsed(), qint64(TextWatermarkView::kEnableTextDelay * 1000) - 20);
    EXPECT_TRUE(tool->textField()->isEditable());
    if (tool->enableTextEventsPending() > 0) {
        tool->disableTextEvents();
        ASSERT_FALSE(tool->textField()->isEditable());
        ASSERT_TRUE(waitUntil([&] { return tool->enableTextEventsPending() == 0; }));
        EXPECT_TRUE(tool->textField()->isEditable());
    }
}

// Two save notices with an empty box each turn it back to 0, 0.2 s later.
// The second comes while the first one's step still waits, half that delay
// after it, so the two steps run apart and the first can be seen alone.
TEST_F(TextTool, EachSaveNoticeTurnsAnEmptyBoxBackOnItsOwn) {
    tool->btnAddTextWatermarkTapped();
    tool->sliderRotateAngle()->setDoubleValue(45);
    tool->handleSliderRotationAngle();
    NotificationCenter::defaultCenter().postNotificationName(tools::kNotificationSaveChnagesUnsaved);
    auto pendingAtSecond = std::make_shared<int>(-1);
    QTimer::singleShot(int(TextWatermarkView::kResetRotationDelay * 500), tool, [this, pendingAtSecond] {
        NotificationCenter::defaultCenter().postNotificationName(tools::kNotificationSaveChnagesUnsaved);
        *pendingAtSecond = tool->resetRotatedTextFieldPending();
    });
    ASSERT_TRUE(waitUntil([&] { return *pendingAtSecond >= 0; }));
    EXPECT_EQ(*pendingAtSecond, 2) << "the first notice's step still waits";
    ASSERT_TRUE(waitUntil([&] { return tool->resetRotatedTextFieldPending() < 2; }));
    EXPECT_EQ(tool->rotateAngle(), 0);
    if (tool->resetRotatedTextFieldPending() > 0) {
        tool->sliderRotateAngle()->setDoubleValue(30);
        tool->handleSliderRotationAngle();
        ASSERT_TRUE(waitUntil([&] { return tool->resetRotatedTextFieldPending() == 0; }));
        EXPECT_EQ(tool->rotateAngle(), 0) << "the second notice's own step";
    }
}

}  // namespace

// The reset takes every rendered box off the screen with its record.
TEST_F(TextTool, TheResetRemovesTheRenderedBoxesFromTheScreen) {
    // A white backdrop, so the red text stands out.
    photo->setImage(testing_support::solidImage(int(kW), int(kH), Color::white()));
    WatermarkRef first = addCommitted("RED ONE");
    WatermarkRef second = addCommitted("RED TWO");
    const Rect a = tool->convertedRectToFrameBase(first->boundedRect);
    const Rect b = tool->convertedRectToFrameBase(second->boundedRect);
    ASSERT_TRUE(waitUntil([&] { return redOnScreen(*tool, a) > 40 && redOnScreen(*tool, b) > 40; }));
    const int updates = delegate.updates;
    tool->resetWatermarkSettings();
    EXPECT_TRUE(tool->vwWaterMarksContaner()->subviews().empty());
    EXPECT_EQ(tool->renderedTextAt(0), nullptr);
    EXPECT_TRUE(tool->arrWatermarkObjects().empty());
    EXPECT_EQ(delegate.updates, updates + 1);
    EXPECT_TRUE(delegate.lastList.empty());
    EXPECT_EQ(delegate.lastOpen, nullptr);
    EXPECT_EQ(tool->waterMarkObj(), nullptr);
    EXPECT_FALSE(tool->isEditorBoxShown());
    EXPECT_EQ(redOnScreen(*tool, a.united(b)), 0);
    // Ids go on counting.
    tool->btnAddTextWatermarkTapped();
    EXPECT_GT(tool->waterMarkObj()->tagId, second->tagId);
}

// Opened again, a record loads every control: size, rotation slider and
// field, opacity slider and field, the three wells and the alignment.
TEST_F(TextTool, ReopeningARecordLoadsEveryControl) {
    tool->btnAddTextWatermarkTapped();
    typeText("Loaded");
    WatermarkRef record = tool->waterMarkObj();
    std::vector<ColorWell*> wells = panelWells(panelObjects);
    ASSERT_TRUE(wells[0] && wells[1] && wells[2]);
    const Color text(0, 0, 1), stroke(0, 0.5, 0), fill(1, 1, 0, 0.5);
    for (auto [well, colour] : {std::pair{wells[0], text}, std::pair{wells[1], stroke}, std::pair{wells[2], fill}}) {
        well->setColor(colour);
        well->sendAction();
    }
    tool->sliderAlpha()->setDoubleValue(0.4);
    tool->sliderAlpha()->sendAction();
    tool->sliderRotateAngle()->setDoubleValue(30);
    tool->handleSliderRotationAngle();
    ASSERT_TRUE(tool->tryToPerform("btnCenterAlignTextWatermarkTapped:", nullptr));
    QLineEdit* size = editorOf(tool->txtFontSize());
    size->selectAll();
    QTest::keyClicks(size, "50");
    ASSERT_TRUE(waitUntil([&] { return !tool->isTypedValuePending(); }));
    tool->btnApplyTextWatermarkTapped();

    // Another record in between sets every control otherwise.
    WatermarkRef other = addCommitted("Other");
    tool->setWaterMarkObjectAsEditable(other);
    ASSERT_EQ(tool->sliderAlpha()->doubleValue(), 1);
    for (ColorWell* well : wells) {
        well->setColor(Color(0.5, 0.5, 0.5));
        well->sendAction();
    }
    ASSERT_TRUE(tool->tryToPerform("btnLeftAlignTextWatermarkTapped:", nullptr));
    tool->applyWatermarksOnImage();
    ASSERT_EQ(other->bgColor, Color(0.5, 0.5, 0.5));

    spin(QApplication::doubleClickInterval() + 50);
    const Rect r = tool->convertedRectToFrameBase(record->boundedRect);
    click(Point(r.maxX() - 4, r.center().y));
    ASSERT_EQ(tool->waterMarkObj(), record);
    EXPECT_EQ(tool->txtFontSize()->intValue(), 50);
    EXPECT_DOUBLE_EQ(tool->sliderRotateAngle()->doubleValue(), 30);
    EXPECT_EQ(tool->txtRotateAngle()->stringValue(), "30");
    EXPECT_NEAR(tool->sliderAlpha()->doubleValue(), 0.4, 1e-6);
    EXPECT_EQ(tool->txtAlpha()->stringValue(), "0.4");
    EXPECT_EQ(wells[0]->color(), text);
    EXPECT_EQ(wells[1]->color(), stroke);
    EXPECT_EQ(wells[2]->color(), fill);
    EXPECT_EQ(panelButton(panelObjects, "btnCenterAlignTextWatermarkTapped:")->imgOffState_Md(), "text_center_active.png");
    EXPECT_EQ(panelButton(panelObjects, "btnLeftAlignTextWatermarkTapped:")->imgOffState_Md(), "text_left.png");
    EXPECT_EQ(tool->textField()->textAttributes().font.pointSize(), 50);
}

namespace {

struct AlignmentLook {
    const char* name;
    const char* action;
    int alignment;
    const char *left, *centre, *right;
};
using testing_support::PrintTo;

const AlignmentLook kAlignmentLooks[] = {
    {"Left", "btnLeftAlignTextWatermarkTapped:", 0, "text_left_active.png", "text_center.png", "text_right.png"},
    {"Right", "btnRightAlignTextWatermarkTapped:", 1, "text_left.png", "text_center.png", "text_right_active.png"},
    {"Centre", "btnCenterAlignTextWatermarkTapped:", 2, "text_left.png", "text_center_active.png", "text_right.png"},
};

class TextAlignmentLook : public TextTool, public ::testing::WithParamInterface<AlignmentLook> {};

}  // namespace

// Each alignment button shows its active picture and the other two their
// plain ones; the record and the box take the alignment.
TEST_P(TextAlignmentLook, TheButtonsShowTheChosenAlignment) {
    const AlignmentLook& c = GetParam();
    tool->btnAddTextWatermarkTapped();
    typeText("Aligned");
    // From another alignment first, so every picture changes.
    ASSERT_TRUE(tool->tryToPerform(c.alignment == 0 ? "btnRightAlignTextWatermarkTapped:"
                                                    : "btnLeftAlignTextWatermarkTapped:",
                                   nullptr));
    controls::IMGButton* pressed = panelButton(panelObjects, c.action);
    ASSERT_NE(pressed, nullptr);
    pressed->sendAction();
    EXPECT_EQ(tool->waterMarkObj()->alignment, c.alignment);
    const std::pair<const char*, const char*> shown[] = {{"btnLeftAlignTextWatermarkTapped:", c.left},
                                                         {"btnCenterAlignTextWatermarkTapped:", c.centre},
                                                         {"btnRightAlignTextWatermarkTapped:", c.right}};
    for (const auto& [action, picture] : shown) {
        controls::IMGButton* b = panelButton(panelObjects, action);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->imgOffState_Md(), picture) << action;
        EXPECT_EQ(b->imgOnState_Md(), picture) << action;
        ASSERT_TRUE(b->image());
        const ImageRef expected = resources::imageNamed(picture);
        ASSERT_TRUE(expected);
        EXPECT_TRUE(b->image()->bitmap() == expected->bitmap()) << action;
    }
    EXPECT_EQ(tool->textField()->stringValue(), "Aligned");
}

INSTANTIATE_TEST_SUITE_P(Table, TextAlignmentLook, ::testing::ValuesIn(kAlignmentLooks),
                         [](const auto& info) { return std::string(info.param.name); });

// A click on empty space leaves a new record open, uncommitted, its box on
// show in the applied look.
TEST_F(TextTool, AMissLeavesANewRecordOpenAndUncommitted) {
    tool->btnAddTextWatermarkTapped();
    typeText("Not yet");
    WatermarkRef record = tool->waterMarkObj();
    const int updates = delegate.updates;
    click(Point(30, 30));
    EXPECT_EQ(tool->waterMarkObj(), record);
    EXPECT_TRUE(tool->arrWatermarkObjects().empty());
    EXPECT_EQ(delegate.updates, updates);
    EXPECT_TRUE(tool->isEditorBoxShown());
    EXPECT_TRUE(tool->vwRotate()->isHidden()) << "the applied look";
    EXPECT_TRUE(tool->btnCross()->isHidden());
    tool->btnApplyTextWatermarkTapped();
    ASSERT_EQ(tool->arrWatermarkObjects().size(), 1u);
    EXPECT_EQ(tool->arrWatermarkObjects()[0]->txtStr, "Not yet");
}

// Selecting a record commits the open one first: its rendered box comes
// back with its latest text.
TEST_F(TextTool, SelectingARecordCommitsTheOpenOneFirst) {
    WatermarkRef listed = addCommitted("Listed");
    const Rect r = tool->convertedRectToFrameBase(listed->boundedRect);
    tool->btnAddTextWatermarkTapped();
    typeText("Fresh");
    WatermarkRef fresh = tool->waterMarkObj();
    tool->vwTextContainer()->setFrameOrigin(Point(40, 360));  // away from the listed box
    spin(QApplication::doubleClickInterval() + 50);
    click(r.center());
    ASSERT_EQ(tool->waterMarkObj(), listed);
    ASSERT_EQ(tool->arrWatermarkObjects().size(), 2u);
    EXPECT_EQ(tool->arrWatermarkObjects()[1], fresh);
    EXPECT_EQ(fresh->txtStr, "Fresh");
    EXPECT_EQ(delegate.lastList.size(), 2u);
    View* shown = tool->renderedTextAt(1);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isHidden());
    EXPECT_EQ(static_cast<const tools::TextWatermarkLabel*>(shown)->text(), "Fresh");
    const Rect placed = tool->convertedRectToFrameBase(fresh->boundedRect);
    EXPECT_NEAR(shown->frame().x(), placed.x(), 1e-6);
    EXPECT_NEAR(shown->frame().y(), placed.y(), 1e-6);
    EXPECT_NEAR(shown->frame().width(), placed.width(), 1e-6);
    EXPECT_TRUE(tool->renderedTextAt(0)->isHidden()) << "the listed one is open in the box";
}

// With no record open, the Delete menu item changes nothing.
TEST_F(TextTool, DeletingWithNoRecordOpenDoesNothing) {
    WatermarkRef record = addCommitted("Kept");
    setHeight(kH);  // a resize closes the record
    ASSERT_EQ(tool->waterMarkObj(), nullptr);
    const int updates = delegate.updates;
    NotificationCenter::defaultCenter().postNotificationName(tools::kNotificationDeleteKeyFromMenuTapped);
    tool->btnCloseOnTextContainerTapped();
    EXPECT_EQ(delegate.updates, updates);
    ASSERT_EQ(tool->arrWatermarkObjects().size(), 1u);
    EXPECT_EQ(tool->arrWatermarkObjects()[0], record);
    ASSERT_NE(tool->renderedTextAt(0), nullptr);
    EXPECT_FALSE(tool->renderedTextAt(0)->isHidden());
}

// An alignment restyles the open box's text where it stands: the text, its
// frame, its colours and its opacity stay, and text being typed can go on
// being typed.
TEST_F(TextTool, AnAlignmentKeepsTheTextItsFrameColoursAndOpacity) {
    tool->btnAddTextWatermarkTapped();
    typeText("Kept");
    std::vector<ColorWell*> wells = panelWells(panelObjects);
    ASSERT_TRUE(wells[0] && wells[1]);
    const Color text(0, 0, 1), stroke(0, 0.5, 0);
    for (auto [well, colour] : {std::pair{wells[0], text}, std::pair{wells[1], stroke}}) {
        well->setColor(colour);
        well->sendAction();
    }
    tool->sliderAlpha()->setDoubleValue(0.4);
    tool->sliderAlpha()->sendAction();
    ASSERT_TRUE(tool->textField()->hasKeyboardFocus());
    const Rect field = tool->textField()->frame(), box = tool->vwTextContainer()->frame();

    controls::IMGButton* centre = panelButton(panelObjects, "btnCenterAlignTextWatermarkTapped:");
    ASSERT_NE(centre, nullptr);
    centre->sendAction();
    ASSERT_EQ(tool->waterMarkObj()->alignment, 2);
    const TextAttributes& shown = tool->textField()->textAttributes();
    EXPECT_EQ(shown.alignment, TextAlignment::Center);
    EXPECT_EQ(tool->textField()->stringValue(), "Kept");
    EXPECT_EQ(tool->textField()->frame(), field);
    EXPECT_EQ(tool->vwTextContainer()->frame(), box);
    EXPECT_EQ(shown.foregroundColor, text);
    EXPECT_EQ(shown.strokeColor, std::optional<Color>(stroke));
    EXPECT_NEAR(tool->textField()->textAlpha(), 0.4, 1e-6);
    EXPECT_TRUE(tool->textField()->isEditable());
    typeText("!");
    EXPECT_EQ(tool->textField()->stringValue(), "Kept!");
}
