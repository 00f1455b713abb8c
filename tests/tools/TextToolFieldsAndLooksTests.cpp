// The text tool's typed values, its box's three looks, the box turned back
// after typing, a new record deleted, and a family chosen after Apply: each
// driven by real clicks and keys, and checked on the record, the controls
// and the screen.

#include <QElapsedTimer>

#include "engine/ApplicationState.h"
#include "platform/text/TextDrawing.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Slider.h"
#include "tests/support/CaseNames.h"
#include "tests/tools/TextToolFixture.h"
#include "tools/TextWatermarkViewParts.h"

using namespace text_tool_tests;
using testing_support::Rgba;

namespace {

using testing_support::PrintTo;

// Types into one of the panel's number fields, replacing what it shows, and
// waits for the typed value to be applied.
void typeInto(TextField* field, const char* text, TextWatermarkView& tool) {
    QLineEdit* editor = field->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    ASSERT_EQ(field->stringValue(), text) << "the field's formatter refused a key";
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return !tool.isTypedValuePending(); }, 10000));
}

struct TypedSize {
    const char* name;
    const char* typed;
    const char* shown;  // the field afterwards
    int points;         // the size taken
};

const TypedSize kTypedSizes[] = {
    {"Zero", "0", "1", 1},
    {"FiveHundred", "500", "300", 300},
    // Past int's range the number still reads as the largest or smallest.
    {"ElevenDigits", "99999999999", "300", 300},
    {"AnExponent", "1e12", "300", 300},
    {"ElevenDigitsBelowZero", "-99999999999", "1", 1},
    // The whole part of a fraction: the field keeps what was typed.
    {"AFraction", "12.7", "12.7", 12},
};

class TextToolTypedSize : public TextTool, public ::testing::WithParamInterface<TypedSize> {};

}  // namespace

TEST_P(TextToolTypedSize, IsClampedToOneToThreeHundredAndTakenAsItsWholePoints) {
    const TypedSize& c = GetParam();
    tool->btnAddTextWatermarkTapped();
    typeText("Sized");
    WatermarkRef record = tool->waterMarkObj();
    typeInto(tool->txtFontSize(), c.typed, *tool);
    EXPECT_EQ(tool->txtFontSize()->stringValue(), c.shown);
    EXPECT_FLOAT_EQ(record->fontSize, float(c.points / kH));
    EXPECT_EQ(tool->textField()->textAttributes().font.pointSize(), c.points);
    tool->btnApplyTextWatermarkTapped();
    EXPECT_FLOAT_EQ(record->fontSize, float(c.points / kH)) << "committed as the whole points over the height";
    const auto* label = static_cast<const tools::TextWatermarkLabel*>(tool->renderedTextAt(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->attributes().font.pointSize(), std::max(1, c.points - 1));
}

INSTANTIATE_TEST_SUITE_P(Table, TextToolTypedSize, ::testing::ValuesIn(kTypedSizes),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct TypedOpacity {
    const char* name;
    const char* typed;
    const char* shown;
    double alpha;
};

// The opacity slider runs from 0 to 1.
const TypedOpacity kTypedOpacities[] = {
    {"InRange", "0.3", "0.3", 0.3},
    {"AboveTheRange", "5", "1.0", 1},
    {"BelowTheRange", "-2", "0.0", 0},
};

class TextToolTypedOpacity : public TextTool, public ::testing::WithParamInterface<TypedOpacity> {};

}  // namespace

// A typed opacity is clamped to the slider, written back as "%.01f", and
// fades the record's text and the box's.
TEST_P(TextToolTypedOpacity, IsClampedToTheSliderAndFadesTheText) {
    const TypedOpacity& c = GetParam();
    tool->btnAddTextWatermarkTapped();
    typeText("Faded");
    WatermarkRef record = tool->waterMarkObj();
    typeInto(tool->txtAlpha(), c.typed, *tool);
    EXPECT_EQ(tool->txtAlpha()->stringValue(), c.shown);
    EXPECT_NEAR(tool->sliderAlpha()->doubleValue(), c.alpha, 1e-6);
    EXPECT_NEAR(record->alpha, c.alpha, 1e-6);
    EXPECT_NEAR(tool->textField()->textAlpha(), c.alpha, 1e-6);
    tool->btnApplyTextWatermarkTapped();
    EXPECT_NEAR(static_cast<const tools::TextWatermarkLabel*>(tool->renderedTextAt(0))->textAlpha(), c.alpha, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, TextToolTypedOpacity, ::testing::ValuesIn(kTypedOpacities),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The three looks of the box, each reached as a user reaches it.
enum class Reach { Editable, Selected, Applied };

struct Look {
    const char* name;
    Reach reach;
    bool handle, markers, cross, menuItem;
    // The selection frame's top edge on the screen over white: opaque blue,
    // the edit markers' pale blue, or nothing.
    enum { Blue, PaleBlue, None } frame;
};

const Look kLooks[] = {
    {"Editable", Reach::Editable, true, true, true, true, Look::Blue},
    {"Selected", Reach::Selected, true, false, true, true, Look::PaleBlue},
    {"Applied", Reach::Applied, false, false, false, false, Look::None},
};

class TextToolLook : public TextTool, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override {
        TextTool::SetUp();
        engine::ApplicationState::shared().setBtnDeleteOnMenu(&deleteItem);
        photo->setImage(testing_support::solidImage(int(kW), int(kH), Color::white()));
    }
    void TearDown() override {
        engine::ApplicationState::shared().setBtnDeleteOnMenu(nullptr);
        TextTool::TearDown();
    }
    // The bluest pixel across the selection frame's top edge, as shown.
    Rgba frameEdgeOnScreen() {
        const Rect box = tool->vwTextContainer()->frame();
        View* frame = tool->txtBgBlue();
        EXPECT_NE(frame, nullptr);
        if (!frame) return {};
        const QImage shot = testing_support::screenShotOf(*tool);
        const int x = int(box.x() + frame->frame().x() + 40);
        const int top = int(std::lround(kH - (box.y() + frame->frame().maxY())));
        Rgba bluest{255, 255, 255, 255};
        for (int y = top - 1; y <= top + 1; ++y) {
            const Rgba p = testing_support::pixelAt(shot, x, y);
            if (p.r < bluest.r) bluest = p;
        }
        return bluest;
    }
    MenuItem deleteItem{"Delete", "deleteKeyTapped:"};
};

}  // namespace

TEST_P(TextToolLook, ShowsItsHandleMarkersDeleteButtonMenuItemAndFrame) {
    const Look& c = GetParam();
    switch (c.reach) {
        case Reach::Editable:
            tool->btnAddTextWatermarkTapped();
            typeText("Looks");
            break;
        case Reach::Selected: {
            WatermarkRef record = addCommitted("Looks");
            click(tool->convertedRectToFrameBase(record->boundedRect).center());
            ASSERT_EQ(tool->waterMarkObj(), record);
            break;
        }
        case Reach::Applied:
            tool->btnAddTextWatermarkTapped();
            typeText("Looks");
            click(Point(30, 30));  // empty space: the box stays, applied
            break;
    }
    ASSERT_TRUE(tool->isEditorBoxShown());
    ASSERT_EQ(tool->shownBoxTurn(), 0);
    EXPECT_EQ(!tool->vwRotate()->isHidden(), c.handle);
    View* left = tool->leftLine();
    View* right = tool->rightLine();
    ASSERT_TRUE(left && right);
    EXPECT_EQ(!left->isHidden(), c.markers);
    EXPECT_EQ(!right->isHidden(), c.markers);
    EXPECT_EQ(!tool->btnCross()->isHidden(), c.cross);
    EXPECT_EQ(!deleteItem.isHidden(), c.menuItem);
    if (c.reach == Reach::Applied) {
        EXPECT_FALSE(tool->textField()->hasKeyboardFocus());
    }

    Rgba edge{};
    ASSERT_TRUE(testing_support::runEventsUntil(
        [&] {
            edge = frameEdgeOnScreen();
            switch (c.frame) {
                case Look::Blue: return edge.b > 230 && edge.r < 130;
                case Look::PaleBlue: return edge.b > 230 && edge.r > 160 && edge.r < 230;
                case Look::None: return edge.r > 245 && edge.g > 245;
            }
            return false;
        },
        5000))
        << "the frame's top edge shows " << edge.r << "," << edge.g << "," << edge.b;
}

INSTANTIATE_TEST_SUITE_P(Table, TextToolLook, ::testing::ValuesIn(kLooks),
                         [](const auto& info) { return std::string(info.param.name); });

// A record never committed is only dropped: its box closes, the listed
// records and their boxes stay, and a later Apply commits nothing.
TEST_F(TextTool, DeletingANewRecordOnlyClosesItsBox) {
    WatermarkRef kept = addCommitted("Kept");
    tool->btnAddTextWatermarkTapped();
    typeText("Dropped");
    ASSERT_TRUE(tool->isEditorBoxShown());
    NotificationCenter::defaultCenter().postNotificationName(tools::kNotificationDeleteKeyFromMenuTapped);
    EXPECT_EQ(tool->waterMarkObj(), nullptr);
    EXPECT_FALSE(tool->isEditorBoxShown());
    ASSERT_EQ(tool->arrWatermarkObjects().size(), 1u);
    EXPECT_EQ(tool->arrWatermarkObjects()[0], kept);
    ASSERT_EQ(delegate.lastList.size(), 1u);
    EXPECT_EQ(delegate.lastOpen, nullptr);
    ASSERT_NE(tool->renderedTextAt(0), nullptr);
    EXPECT_FALSE(tool->renderedTextAt(0)->isHidden());
    tool->btnApplyTextWatermarkTapped();
    EXPECT_EQ(tool->arrWatermarkObjects().size(), 1u);
}

namespace {

// What turns a box back to its angle once its text has been typed.
struct TurnBack {
    const char* name;
    bool byClick;  // a click on the view; otherwise a typed size
};

const TurnBack kTurnBacks[] = {{"AClickOnTheView", true}, {"ASizeChange", false}};

class TextToolTurnBack : public TextTool, public ::testing::WithParamInterface<TurnBack> {};

}  // namespace

// While its text is typed a turned box shows unturned, also after a turn by
// its handle; a click on the view or a new size turns it back to the
// rotation slider's angle.
TEST_P(TextToolTurnBack, TheTypedBoxShowsUnturnedUntilTurnedBack) {
    WatermarkRef record = addCommitted("Turned");
    click(tool->convertedRectToFrameBase(record->boundedRect).center());
    ASSERT_EQ(tool->waterMarkObj(), record);
    tool->sliderRotateAngle()->setDoubleValue(30);
    tool->sliderRotateAngle()->sendAction();
    ASSERT_NEAR(tool->shownBoxTurn(), 30, 1e-6);
    // A double click on the text (its centre stays put as the box turns) opens it for typing.
    const Rect box = tool->vwTextContainer()->frame();
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at(box.center()));
    ASSERT_TRUE(waitUntil([&] { return tool->textField()->isEditable() && tool->textField()->hasKeyboardFocus(); }));
    QTest::keyClicks(editor(), " more");
    EXPECT_EQ(tool->textField()->stringValue(), "Turned more");
    EXPECT_EQ(tool->shownBoxTurn(), 0) << "unturned while typed";
    // Turned by its handle while the text keeps the keys, the next key
    // shows it unturned again.
    const Point handle = centreOf(tool->vwRotate()), centre = tool->vwTextContainer()->frame().center();
    drag(handle, Point(centre.x - 200, centre.y));  // to the left: a quarter turn
    ASSERT_NEAR(tool->shownBoxTurn(), 90, 2);
    ASSERT_TRUE(tool->textField()->hasKeyboardFocus());
    QTest::keyClicks(editor(), "!");
    EXPECT_EQ(tool->textField()->stringValue(), "Turned more!");
    EXPECT_EQ(tool->shownBoxTurn(), 0) << "unturned while typed";
    const double angle = tool->sliderRotateAngle()->doubleValue();
    ASSERT_NEAR(angle, 90, 2);
    if (GetParam().byClick) {
        click(Point(30, 30));
    } else {
        QLineEdit* size = editorOf(tool->txtFontSize());
        size->selectAll();
        QTest::keyClicks(size, "44");
        ASSERT_TRUE(waitUntil([&] { return !tool->isTypedValuePending(); }));
    }
    EXPECT_NEAR(tool->shownBoxTurn(), angle, 1e-4);
    EXPECT_NEAR(record->angle, angle, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, TextToolTurnBack, ::testing::ValuesIn(kTurnBacks),
                         [](const auto& info) { return std::string(info.param.name); });

// A family chosen after Apply, with the record applied and its box hidden,
// is committed at once: the record's rectangle fits the text in the new
// family, and a resize, which re-lays the rendered box from the record,
// shows all of it.
TEST_F(TextTool, AFamilyChosenAfterApplyFitsTheRecordBeforeAndAfterAResize) {
    photo->setImage(testing_support::solidImage(int(kW), int(kH), Color::white()));
    const char* kText = "Hello wide world";
    const char* kWide = "DejaVu Sans Mono";
    WatermarkRef record = addCommitted(kText);
    const Rect narrow = tool->convertedRectToFrameBase(record->boundedRect);
    ASSERT_FALSE(tool->isEditorBoxShown());
    const int updates = delegate.updates;
    tool->setFontFamilyName(kWide);
    EXPECT_EQ(record->fontName, kWide);
    EXPECT_EQ(delegate.updates, updates + 1) << "committed";
    const double needed = sizeOfText(kText, Font::named(kWide, 40)).width;
    ASSERT_GT(needed, narrow.width() + 20) << "the family is no wider";
    EXPECT_GE(tool->convertedRectToFrameBase(record->boundedRect).width(), needed);

    setHeight(kH - 20);
    ASSERT_EQ(tool->waterMarkObj(), nullptr);
    const auto* label = static_cast<const tools::TextWatermarkLabel*>(tool->renderedTextAt(0));
    ASSERT_NE(label, nullptr);
    const Rect shown = label->frame();
    EXPECT_EQ(shown, tool->convertedRectToFrameBase(record->boundedRect));
    const double drawn = sizeOfText(kText, label->attributes().font).width;
    EXPECT_GE(shown.width(), drawn);
    // The end of the text shows, past where the first family's box ended.
    ASSERT_GT(shown.x() + drawn, narrow.maxX() + 20);
    const Rect tail(narrow.maxX() + 4, shown.y(), shown.x() + drawn - 4 - (narrow.maxX() + 4), shown.height());
    EXPECT_TRUE(waitUntil([&] { return redOnScreen(*tool, tail) > 30; })) << "the text is cut short";
}

namespace {

// The two orders in which a window resize reaches the tool: the screen may
// re-frame the view before the tool hears of it, or after.
struct ResizeOrder {
    const char* name;
    bool viewFirst;
};

const ResizeOrder kResizeOrders[] = {{"TheViewFirst", true}, {"TheNoticeFirst", false}};

class TextToolResizeOrder : public TextTool, public ::testing::WithParamInterface<ResizeOrder> {};

}  // namespace

// A box open at a resize is committed against the size it was laid out in,
// whichever comes first: its record keeps the fractions it had on screen.
TEST_P(TextToolResizeOrder, CommitsTheOpenBoxAgainstTheSizeItWasLaidIn) {
    tool->btnAddTextWatermarkTapped();
    typeText("Resized");
    WatermarkRef record = tool->waterMarkObj();
    tool->vwTextContainer()->setFrameOrigin(Point(300, 250));
    const Rect text = tool->convertedRectToPercentBase(
        Rect(300 + tool->textField()->frame().x(), 250 + tool->textField()->frame().y(), tool->textField()->frame().width(),
             tool->textField()->frame().height()));
    const double H = kH - 200;
    if (GetParam().viewFirst) {
        setHeight(H);
    } else {
        NotificationCenter::defaultCenter().postNotificationName(tools::kNotificationWindowEndResizing);
        tool->setFrame(Rect(0, 0, kW, H));
        tool->updateValuesOnResizing();  // as the screen re-frames a tool with no box open
    }
    ASSERT_EQ(tool->waterMarkObj(), nullptr);
    ASSERT_EQ(tool->arrWatermarkObjects().size(), 1u);
    const Rect kept = record->boundedRect;
    EXPECT_NEAR(kept.x(), text.x(), 1e-6);
    EXPECT_NEAR(kept.y(), text.y(), 1e-6);
    EXPECT_NEAR(kept.width(), text.width(), 1e-6);
    EXPECT_NEAR(kept.height(), text.height(), 1e-6);
    EXPECT_FLOAT_EQ(record->fontSize, float(40 / kH));
    EXPECT_EQ(tool->renderedTextAt(0)->frame(), tool->convertedRectToFrameBase(kept));
}

INSTANTIATE_TEST_SUITE_P(Table, TextToolResizeOrder, ::testing::ValuesIn(kResizeOrders),
                         [](const auto& info) { return std::string(info.param.name); });

// A record at the view's left edge, opened again after the window got
// lower: its text is set smaller from the same origin, so its box's centre
// would lie off the view, where the box could not be taken. It opens just
// inside, and the text moves it.
TEST_F(TextTool, ARecordReopenedAtAnotherSizeOpensWithItsBoxOnTheView) {
    tool->btnAddTextWatermarkTapped();
    typeText("A long line of text along the edge");
    click(Point(30, 30));  // the text locked: presses on it take the box
    Point grip = centreOf(tool->vwTransparent());
    drag(grip, Point(5, grip.y));
    ASSERT_NEAR(tool->vwTextContainer()->frame().center().x, 5, 1);
    WatermarkRef record = tool->waterMarkObj();
    tool->btnApplyTextWatermarkTapped();
    setHeight(200);
    const Rect shown = tool->convertedRectToFrameBase(record->boundedRect);
    click(Point(5, shown.center().y));
    ASSERT_EQ(tool->waterMarkObj(), record);
    const Point c = tool->vwTextContainer()->frame().center();
    EXPECT_GT(c.x, 0) << "the box's centre lies off the view";
    EXPECT_LE(c.x, kW);
    grip = Point(std::max(2.0, std::round(c.x)), std::round(c.y));
    const double x = tool->vwTextContainer()->frame().x();
    drag(grip, grip + Point(20, 0));
    EXPECT_NEAR(tool->vwTextContainer()->frame().x(), x + 20, 1e-6);
}

// Text typed into a box at the right edge widens it past the edge, its
// centre off the view; dragged back slowly it follows step by step.
TEST_F(TextTool, ABoxGrownPastTheEdgeComesBackStepByStep) {
    tool->btnAddTextWatermarkTapped();
    typeText("Hi");
    click(Point(30, 30));  // the text locked: presses on it take the box
    const Point grip = centreOf(tool->vwTransparent());
    drag(grip, Point(kW - 3, grip.y));
    ASSERT_NEAR(tool->vwTextContainer()->frame().center().x, kW - 3, 1);
    spin(QApplication::doubleClickInterval() + 50);
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at(Point(kW - 3, grip.y)));
    ASSERT_TRUE(waitUntil([&] { return tool->textField()->isEditable() && tool->textField()->hasKeyboardFocus(); }));
    QTest::keyClicks(editor(), " and a good deal more text");
    ASSERT_GT(tool->vwTextContainer()->frame().center().x, kW + 50);
    click(Point(30, 30));
    const Rect before = tool->vwTextContainer()->frame();
    const Point from(before.x() + 40, before.center().y);  // on the text, on the view
    press(from);
    for (int k = 1; k <= 50; ++k) moveTo(from + Point(-2 * k, 0));
    release(from + Point(-100, 0));
    EXPECT_NEAR(tool->vwTextContainer()->frame().x(), before.x() - 100, 1e-6);
}
