// The styled buttons under real pointer events: the images each look
// shows, the action sent once per click, the title's fitting and the
// pointing hand only where the button reacts.

#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>

#include "controls/HighlightedButton.h"
#include "controls/IMGButton.h"
#include "controls/LinkButton.h"
#include "engine/ApplicationState.h"
#include "platform/text/TextDrawing.h"
#include "platform/ui/Window.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace platform::ui;
using namespace controls;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

// Counts the actions it is sent.
struct Target : Object {
    int clicks = 0;
    int stateSeen = -1;
    bool tryToPerform(std::string_view action, Object* sender) override {
        if (action != "tapped:") return false;
        ++clicks;
        stateSeen = static_cast<Button*>(dynamic_cast<View*>(sender))->state();
        return true;
    }
};

class StyledButtons : public ::testing::Test {
protected:
    void SetUp() override {
        window.setBackgroundColor(Color::black());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    template <class T>
    T* add(T* view) {
        window.contentView()->addSubview(view);
        return view;
    }
    // A point of the view, in Qt's top-left widget coordinates.
    static QPoint at(View* v, double x, double yUp) { return QPoint(int(x), int(v->frame().height() - yUp)); }
    static Rgba colourAt(View* v, double x, double yUp) {
        QImage shot = v->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
        return pixelAt(shot, int(x), int(v->frame().height() - yUp));
    }
    // Pointer moves are given to the window as its own events, which it
    // handles at once, rather than by moving the display's pointer.
    void movePointer(View* v, QPoint local) { QTest::mouseMove(window.windowHandle(), v->mapTo(&window, local)); }
    void moveAway() {
        movePointer(window.contentView(), QPoint(390, 10));
        testing_support::runEventsFor(20);
    }

    Window window{Rect(0, 0, 400, 200), BorderlessWindowMask};
    Target target;
};

bool near(Rgba a, Rgba b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The close button's disc at rest, under the pointer, held down and on
// (the artwork's fills: dark grey, red, dark red). A press disables the
// button, so while it is held the disabled images show, with the hover
// image over them while the pointer stays on it.
TEST_F(StyledButtons, AnImageButtonShowsItsNormalHoverAndHeldImagesAndFiresOnce) {
    auto* b = add(new IMGButton(Rect(20, 20, 20, 20)));
    b->setBordered(false);
    b->setImgOffState_En("close-normal");
    b->setImgOnState_En("close-press");
    b->setImgOffStateDis_En("close-press");
    b->setImgMouseHover("close-hover");
    b->setTarget(&target);
    b->setAction("tapped:");
    moveAway();
    const Rgba rest{0x2E, 0x2E, 0x31, 255}, hover{0xE0, 0x52, 0x4A, 255}, pressed{0xA8, 0x36, 0x2F, 255};
    EXPECT_TRUE(near(colourAt(b, 4, 10), rest)) << testing::PrintToString(colourAt(b, 4, 10));

    movePointer(b, at(b, 10, 10));
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return b->isHovered(); }, 2000));
    EXPECT_TRUE(near(colourAt(b, 4, 10), hover));

    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, b->mapTo(&window, at(b, 10, 10)));
    EXPECT_TRUE(b->isPressed());
    EXPECT_FALSE(b->isEnabled());  // held down, disabled
    EXPECT_TRUE(b->isHovered());
    EXPECT_TRUE(near(colourAt(b, 4, 10), hover)) << testing::PrintToString(colourAt(b, 4, 10));
    EXPECT_EQ(target.clicks, 0);

    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, b->mapTo(&window, at(b, 10, 10)));
    EXPECT_EQ(target.clicks, 1);
    EXPECT_EQ(target.stateSeen, ControlStateValueOff);  // the action comes before the toggle
    EXPECT_EQ(b->state(), ControlStateValueOn);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(near(colourAt(b, 4, 10), pressed));  // on: the on image, no hover over it
}

// Held down without the pointer's hover, the off state's disabled images
// show; the pressed images only if something enables the button meanwhile.
TEST_F(StyledButtons, WhileHeldTheDisabledLookShows) {
    auto* b = add(new IMGButton(Rect(20, 20, 60, 26)));
    b->setBordered(false);
    b->setImgOffState_Md("close-normal");
    b->setImgOffStateDis_Md("max-hover");
    b->setImgOffStateDwn_Md("close-press");
    QTest::mousePress(b, Qt::LeftButton, {}, at(b, 30, 13));
    ASSERT_TRUE(b->isPressed());
    const Rgba held = colourAt(b, 14, 13);  // beside the glyph
    EXPECT_GT(held.g, 150) << testing::PrintToString(held);  // the green disabled image
    b->Button::setEnabled(true);
    EXPECT_TRUE(near(colourAt(b, 14, 13), Rgba{0xA8, 0x36, 0x2F, 255})) << testing::PrintToString(colourAt(b, 14, 13));
    QTest::mouseRelease(b, Qt::LeftButton, {}, at(b, 30, 13));
}

TEST_F(StyledButtons, AReleaseOutsideSendsNothingAndWithoutEnableImmediatelyTheButtonStaysDisabled) {
    auto* b = add(new IMGButton(Rect(20, 20, 60, 26), "Open"));
    b->setTarget(&target);
    b->setAction("tapped:");
    QTest::mousePress(b, Qt::LeftButton, {}, at(b, 30, 13));
    EXPECT_FALSE(b->isEnabled());
    movePointer(b, QPoint(200, 13));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(200, 13));
    EXPECT_EQ(target.clicks, 0);
    EXPECT_EQ(b->state(), ControlStateValueOff);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(b->isPressed());

    b->setEnableImmediately(false);
    QTest::mouseClick(b, Qt::LeftButton, {}, at(b, 30, 13));
    EXPECT_EQ(target.clicks, 1);
    EXPECT_FALSE(b->isEnabled());
    // A disabled button takes no presses.
    QTest::mouseClick(b, Qt::LeftButton, {}, at(b, 30, 13));
    EXPECT_EQ(target.clicks, 1);
}

// Each part is drawn from its own image or not at all: a disabled button
// without disabled images shows nothing of its artwork.
TEST_F(StyledButtons, APartWithoutAnImageIsLeftOut) {
    auto* b = add(new IMGButton(Rect(20, 20, 20, 20)));
    b->setBordered(false);
    b->setImgOffState_En("max-hover");  // bright green disc
    const Rgba enabled = colourAt(b, 4, 10);
    EXPECT_GT(enabled.g, 150);
    EXPECT_EQ(enabled.a, 255);
    b->setEnabled(false);
    // The widget alone is grabbed over nothing.
    EXPECT_EQ(colourAt(b, 4, 10).a, 0);
    b->setImgOffStateDis_En("max-hover");
    EXPECT_TRUE(near(colourAt(b, 4, 10), enabled));
    EXPECT_EQ(colourAt(b, 4, 10).a, 255);
}

TEST_F(StyledButtons, ThePointingHandShowsOnlyWhereTheButtonReacts) {
    auto* b = add(new IMGButton(Rect(20, 20, 60, 26), "Save"));
    b->discardCursorRects();
    b->resetCursorRects();
    ASSERT_EQ(b->cursorRects().size(), 1u);
    EXPECT_EQ(b->cursorRects()[0].cursor, Cursor::pointingHandCursor());
    b->setEnabled(false);
    b->discardCursorRects();
    b->resetCursorRects();
    EXPECT_TRUE(b->cursorRects().empty());

    auto* link = add(new LinkButton(Rect(100, 20, 80, 20), "Help"));
    link->discardCursorRects();
    link->resetCursorRects();
    EXPECT_EQ(link->cursorRects().size(), 1u);
    link->setEnabled(false);
    link->discardCursorRects();
    link->resetCursorRects();
    EXPECT_TRUE(link->cursorRects().empty());
}

TEST_F(StyledButtons, TitlesSplitIntoTwoLinesAtTheSeparator) {
    struct Case {
        const char* title;
        const char* separator;
        const char* twoLines;
    };
    for (Case c : {Case{"w1 w2 w3 w4", " ", "w1 w2\nw3 w4"}, Case{"w1 w2 w3", " ", "w1\nw2 w3"},
                   Case{"w1 w2", " ", "w1\nw2"}, Case{"single", " ", "single"}, Case{"a-b-c-d-e", "-", "a-b\nc-d-e"},
                   Case{"a b", "", "a b"}})
        EXPECT_EQ(IMGButton::twoLineTitle(c.title, c.separator), c.twoLines) << c.title;
}

// Measured and drawn in one face, the fitted title stays inside the margins.
TEST_F(StyledButtons, TheFittedTitleIsMeasuredInTheFaceItIsDrawnInAndFits) {
    auto* b = add(new IMGButton(Rect(20, 20, 60, 26), "Share"));
    b->display();
    const IMGButton::TitleLayout& t = b->lastTitleLayout();
    EXPECT_EQ(t.font.family(), Control::systemFontOfSize(12).family());
    EXPECT_LE(t.textSize.width, 60 - 10);
    EXPECT_LE(t.textSize.height, 26 - 10);
    EXPECT_GT(t.font.pointSize(), 8);
    const Size next = sizeOfText("Share", t.font.withSize(t.font.pointSize() + 1));
    EXPECT_TRUE(next.width > 50 || next.height > 16);  // the largest size that fits

    // A title that fits at every size, and an empty one, take size 50.
    auto* wide = add(new IMGButton(Rect(0, 0, 400, 120), ""));
    wide->display();
    EXPECT_EQ(wide->lastTitleLayout().font.pointSize(), 50);

    // Four words are drawn on two lines where that gives them more room;
    // the two-line title does not stay when one line is the larger.
    auto* tall = add(new IMGButton(Rect(0, 0, 70, 60), "one two three four"));
    tall->display();
    EXPECT_EQ(tall->mTitle(), "one two\nthree four");
    auto* flat = add(new IMGButton(Rect(0, 0, 300, 24), "one two"));
    flat->display();
    EXPECT_EQ(flat->mTitle(), "one two");
}

TEST_F(StyledButtons, TheHoverOverlayIsNotDrawnWhileTheStateIsOn) {
    auto* b = add(new IMGButton(Rect(20, 20, 20, 20)));
    b->setBordered(false);
    b->setImgOnState_En("min-press");
    b->setImgOffState_En("min-normal");
    b->setImgMouseHover("min-hover");
    b->setState(ControlStateValueOn);
    // From outside, so the window hears the pointer come in even where an
    // earlier test left it over the same place.
    moveAway();
    movePointer(b, at(b, 10, 10));
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return b->isHovered(); }, 2000));
    EXPECT_TRUE(near(colourAt(b, 4, 10), Rgba{0xBE, 0x7E, 0x06, 255}));
}

class HighlightedButtons : public StyledButtons {
protected:
    void TearDown() override { engine::ApplicationState::shared().setIsSubWindowOpened(false); }
};

TEST_F(HighlightedButtons, HoverHighlightsByStyleAndASubWindowBlocksAllButStyle104) {
    auto* plain = add(new HighlightedButton(Rect(20, 20, 100, 28), "Auto Focus"));
    plain->setBordered(false);
    plain->setTag(108);
    plain->awakeFromNib();
    EXPECT_EQ(plain->backgroundColor(), Color(57 / 255.0, 57 / 255.0, 58 / 255.0));
    moveAway();
    movePointer(plain, QPoint(50, 14));
    ASSERT_TRUE(testing_support::runEventsUntil(
        [&] { return plain->backgroundColor() == Color(67 / 255.0, 67 / 255.0, 68 / 255.0); }, 2000));
    EXPECT_EQ(Cursor::current(), Cursor::Shape::PointingHand);
    moveAway();
    ASSERT_TRUE(testing_support::runEventsUntil(
        [&] { return plain->backgroundColor() == Color(57 / 255.0, 57 / 255.0, 58 / 255.0); }, 2000));
    EXPECT_EQ(Cursor::current(), Cursor::Shape::Arrow);

    auto* framed = add(new HighlightedButton(Rect(200, 20, 100, 28), "Replay"));
    framed->setTag(104);
    framed->awakeFromNib();
    plain->setTag(101);
    plain->awakeFromNib();
    const std::optional<Color> before = plain->backgroundColor();
    engine::ApplicationState::shared().setIsSubWindowOpened(true);
    movePointer(plain, QPoint(50, 14));
    testing_support::runEventsFor(50);
    EXPECT_EQ(plain->backgroundColor(), before);
    EXPECT_EQ(Cursor::current(), Cursor::Shape::Arrow);  // no hand where nothing reacts
    moveAway();
    movePointer(framed, QPoint(50, 14));
    ASSERT_TRUE(testing_support::runEventsUntil(
        [&] { return framed->backgroundColor() == Color::gray(20 / 255.0); }, 2000));
    EXPECT_EQ(Cursor::current(), Cursor::Shape::PointingHand);
    moveAway();
}

TEST_F(HighlightedButtons, DisablingAppliesTheDisabledLookAndEnablingTheDefault) {
    auto* b = add(new HighlightedButton(Rect(20, 20, 100, 28), "Replay"));
    b->setTag(107);
    b->awakeFromNib();
    EXPECT_EQ(b->titleColor(), Color::white());
    b->setEnabled(false);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(b->titleColor(), Color::black());
    EXPECT_TRUE(b->font().isBold());
    b->setEnabled(true);
    EXPECT_EQ(b->titleColor(), Color::white());
    EXPECT_FALSE(b->font().isBold());
}

TEST_F(StyledButtons, ALoadedLinkButtonShowsItsTitleWhiteAndUnderlined) {
    auto* link = add(new LinkButton(Rect(20, 20, 120, 24), "Vistrane Help"));
    EXPECT_EQ(link->titleColor(), Color::white());
    link->setTitle("Again");
    EXPECT_EQ(link->titleColor(), LinkButton::kLinkBlue);
    link->setTitleColor(Color::white());
    // A white underline runs through the middle columns under the text.
    QImage shot = link->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    int whiteRows = 0;
    for (int y = 0; y < shot.height(); ++y) {
        int run = 0;
        for (int x = 50; x < 70; ++x) run += pixelAt(shot, x, y).r > 200;
        whiteRows += run == 20;
    }
    EXPECT_GE(whiteRows, 1);
}

// A mixed state keeps the images of the redraw before it, whichever they
// were; a click from it turns the button off. A button that does not allow
// a mixed state takes it as on.
TEST_F(StyledButtons, AMixedStateKeepsTheLookOfTheRedrawBefore) {
    auto* b = add(new IMGButton(Rect(20, 20, 20, 20)));
    b->setBordered(false);
    b->setImgOffState_En("close-normal");
    b->setImgOnState_En("close-press");
    b->setTarget(&target);
    b->setAction("tapped:");
    moveAway();
    const Rgba off{0x2E, 0x2E, 0x31, 255}, on{0xA8, 0x36, 0x2F, 255};
    b->setState(ControlStateValueMixed);
    EXPECT_EQ(b->state(), ControlStateValueOn);
    b->setState(ControlStateValueOff);
    b->setAllowsMixedState(true);
    ASSERT_TRUE(near(colourAt(b, 4, 10), off));
    b->setState(ControlStateValueMixed);
    ASSERT_EQ(b->state(), ControlStateValueMixed);
    EXPECT_TRUE(near(colourAt(b, 4, 10), off)) << testing::PrintToString(colourAt(b, 4, 10));
    b->setState(ControlStateValueOn);
    ASSERT_TRUE(near(colourAt(b, 4, 10), on));
    b->setState(ControlStateValueMixed);
    EXPECT_TRUE(near(colourAt(b, 4, 10), on)) << testing::PrintToString(colourAt(b, 4, 10));
    b->performClick();
    EXPECT_EQ(target.clicks, 1);
    EXPECT_EQ(b->state(), ControlStateValueOff);
}

}  // namespace
