/*
 * Drives real controls in a shown window with simulated mouse and key events, then checks their
 * values, their pixels and the actions they send. The fixture adds each control to the window and
 * points its target at a recording spy, so a test can tell a user's change, which sends the
 * action, from a change made by code, which stays silent. Expected points are written with y up
 * and turned into Qt's y-down points before an event is sent. Tests that reuse the spy clear it
 * first, so that its counts cover one step alone.
 */
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "platform/ui/Button.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Formatter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace platform::ui;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

// Records every action sent to it.
struct ActionSpy : Object {
    std::vector<std::pair<std::string, Object*>> sent;
    bool tryToPerform(std::string_view action, Object* sender) override {
        sent.emplace_back(std::string(action), sender);
        // Answers that the action was handled.
        return true;
    }
};

// A shown window of 300 × 200 whose content view holds the controls.
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The control is converted to View first and then tested for being a Control, so plain views
    // can be added too; they get no target or action. Every Control added here reports "changed:"
    // to the spy. The pointer is handed back for the test to work with.
    template <class T>
    T* add(T* control) {
        window.contentView()->addSubview(control);
        if (auto* c = dynamic_cast<Control*>(static_cast<View*>(control))) {
            c->setTarget(&spy);
            c->setAction("changed:");
        }
        return control;
    }
    // A y-up point of a view as Qt's local point.
    static QPoint at(View* v, double x, double y) { return QPoint(int(x), int(v->frame().height() - y)); }

    Window window{Rect(0, 0, 300, 200), BorderlessWindowMask};
    ActionSpy spy;
};

TEST_F(Controls, ButtonClickChangesTheStateAsItsTypeSaysThenSendsTheAction) {
    struct Case {
        ButtonType type;
        int stateAfterClick;
    };
    // All three buttons are expected to start off. A momentary button is off again after the
    // click, while the other two types stay on.
    for (Case c : {Case{ButtonType::MomentaryPushIn, ControlStateValueOff}, Case{ButtonType::PushOnPushOff, ControlStateValueOn},
                   Case{ButtonType::Switch, ControlStateValueOn}}) {
        // Leaves only this button's action to be counted below.
        spy.sent.clear();
        auto* b = add(new Button(Rect(10, 10, 80, 24), "Open"));
        b->setButtonType(c.type);
        QTest::mouseClick(b, Qt::LeftButton, {}, at(b, 40, 12));
        EXPECT_EQ(b->state(), c.stateAfterClick);
        ASSERT_EQ(spy.sent.size(), 1u);
        EXPECT_EQ(spy.sent[0].first, "changed:");
        EXPECT_EQ(spy.sent[0].second, b);
        // Removed before the next round puts another button at the same frame.
        delete b;
    }
}

// A check box's title starts after its box, unless the button is told to
// line it up otherwise.
TEST_F(Controls, ButtonTitleLinesUpAsToldOrByItsType) {
    auto* box = add(new Button(Rect(0, 100, 240, 24), "Ab"));
    box->setButtonType(ButtonType::Switch);
    box->setTitleColor(Color::white());
    // The first column right of the box with the title's ink in it.
    auto inkFrom = [&] {
        // The search starts at column 20 to pass over the box's own drawing. The title is white,
        // so a red value above 128 counts as its ink; -1 means that no ink was found.
        const QImage shot = box->grab().toImage();
        for (int x = 20; x < shot.width(); ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (pixelAt(shot, x, y).r > 128) return x;
        return -1;
    };
    const int left = inkFrom();
    // Also rules out the -1 of a title that was not drawn.
    EXPECT_GT(left, 19);
    EXPECT_LT(left, 40);
    box->setTitleAlignment(TextAlignment::Center);
    // The button is 240 wide, so a centred short title starts a little left of column 120.
    EXPECT_GT(inkFrom(), 110);
    box->setTitleAlignment(TextAlignment::Right);
    EXPECT_GT(inkFrom(), 200);
    // Without a value the alignment comes from the button type again, so the ink must return to
    // the very column it started from.
    box->setTitleAlignment(std::nullopt);
    EXPECT_EQ(inkFrom(), left);
}

TEST_F(Controls, ButtonReleasedOutsideOrDisabledSendsNothing) {
    auto* b = add(new Button(Rect(10, 10, 80, 24), "Save"));
    QTest::mousePress(b, Qt::LeftButton, {}, at(b, 40, 12));
    EXPECT_TRUE(b->isHighlighted());
    // The move names no button as its cause but the left one as held, which makes it a drag. The
    // point (200, 150) lies far outside the 80 × 24 button, so the highlight must go, and the
    // release there must not count as a click.
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 150), b->mapToGlobal(QPointF(200, 150)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b, &move);
    EXPECT_FALSE(b->isHighlighted());
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_TRUE(spy.sent.empty());

    b->setEnabled(false);
    QTest::mouseClick(b, Qt::LeftButton, {}, at(b, 40, 12));
    // A click made by code is refused by a disabled button just like the user's.
    b->performClick();
    EXPECT_TRUE(spy.sent.empty());
}

TEST_F(Controls, SliderFollowsThePointerAndOnlyUserMovesSendTheAction) {
    auto* s = add(new Slider(Rect(0, 100, 214, 20), -100, 100, 0));
    s->setDoubleValue(250);  // from code: clamped, silent
    EXPECT_EQ(s->doubleValue(), 100);
    EXPECT_TRUE(spy.sent.empty());

    // The track runs from the knob radius to width − radius: 200 points for 200 units.
    QTest::mousePress(s, Qt::LeftButton, {}, at(s, Slider::kKnobRadius + 50, 10));
    // 50 points along the track from the minimum: -100 + 50 = -50. The later move to 150 points
    // gives 50 in the same way.
    EXPECT_DOUBLE_EQ(s->doubleValue(), -50);
    QTest::mouseMove(s, at(s, Slider::kKnobRadius + 150, 10));
    QTest::mouseRelease(s, Qt::LeftButton, {}, at(s, Slider::kKnobRadius + 150, 10));
    EXPECT_DOUBLE_EQ(s->doubleValue(), 50);
    // A continuous slider may send during the drag as well, so just a lower bound is checked.
    EXPECT_GE(spy.sent.size(), 1u);

    spy.sent.clear();
    // Not continuous, a whole press and release sends exactly one action.
    s->setContinuous(false);
    // x = 0 lies left of where the track begins, so the value stops at the minimum.
    QTest::mouseClick(s, Qt::LeftButton, {}, at(s, 0, 10));
    EXPECT_EQ(s->doubleValue(), -100);
    EXPECT_EQ(spy.sent.size(), 1u);
}

// Digits only.
struct DigitsFormatter : Formatter {
    // An empty string passes, since it holds no character outside the digits; the field can
    // therefore be emptied.
    bool isPartialStringValid(const std::string& s) const override {
        return s.find_first_not_of("0123456789") == std::string::npos;
    }
};

struct NoticeSpy : TextFieldDelegate {
    std::vector<std::pair<std::string, TextField*>> notices;
    void controlTextDidChange(const Notification& n) override {
        // The notification's object must hold exactly a TextField pointer, because any_cast
        // matches the stored type and does not convert.
        notices.emplace_back(n.name, *std::any_cast<TextField*>(&n.object));
    }
};

TEST_F(Controls, TextFieldReportsUserEditsAndItsFormatterRefusesKeystrokes) {
    auto* f = add(new TextField(Rect(10, 10, 120, 22)));
    NoticeSpy notices;
    f->setDelegate(&notices);
    // Keystrokes go to the line edit inside the field, which is where the typing happens.
    auto* editor = f->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClicks(editor, "4a2");
    EXPECT_EQ(f->stringValue(), "4a2");
    EXPECT_EQ(notices.notices.size(), 3u);
    EXPECT_EQ(notices.notices[0].first, kControlTextDidChangeNotification);
    EXPECT_EQ(notices.notices[0].second, f);

    f->setFormatter(std::make_shared<DigitsFormatter>());
    f->setStringValue("abc");  // from code: not asked, no notice
    EXPECT_EQ(f->stringValue(), "abc");
    // The old letters must go before typing: with "abc" still there, "abc7" would be refused as
    // well.
    f->setStringValue("");
    notices.notices.clear();
    // The "x" is refused, so it changes neither the text nor the number of notices: two accepted
    // keys, two notices.
    QTest::keyClicks(editor, "7x8");
    EXPECT_EQ(f->stringValue(), "78");
    EXPECT_EQ(notices.notices.size(), 2u);
}

TEST_F(Controls, TextFieldNumbersAreTheLeadingNumberOrZero) {
    TextField f;
    struct Case {
        const char* text;
        double value;
    };
    // Leading blanks are skipped and text after the number is ignored; without a number at the
    // start the value is 0.
    for (Case c : {Case{"12.5", 12.5}, Case{"  -3", -3}, Case{"7x", 7}, Case{"abc", 0}, Case{"", 0}}) {
        f.setStringValue(c.text);
        EXPECT_DOUBLE_EQ(f.doubleValue(), c.value) << c.text;
    }
    f.setStringValue("12.9");
    // The fraction is cut off, not rounded.
    EXPECT_EQ(f.intValue(), 12);
    TextField* label = TextField::labelWithString("Label");
    EXPECT_FALSE(label->isEditable());
    EXPECT_EQ(label->stringValue(), "Label");
    // The label was never put into a view, so the test deletes it.
    delete label;
}

TEST_F(Controls, ImageViewPlacesItsImageByScaling) {
    ImageView v(Rect(0, 0, 200, 100));
    v.setImage(testing_support::solidImage(40, 40, Color(1, 0, 0)));
    struct Case {
        ImageScaling scaling;
        Rect expected;
    };
    // A 40 × 40 image in a 200 × 100 view: at its own size it is centred at ((200 - 40) / 2, (100
    // - 40) / 2) = (80, 30). Scaled up in proportion, the height limits it to 2.5 times, so 100 ×
    // 100 at x = 50.
    for (Case c : {Case{ImageScaling::ProportionallyDown, Rect(80, 30, 40, 40)},
                   Case{ImageScaling::ProportionallyUpOrDown, Rect(50, 0, 100, 100)},
                   Case{ImageScaling::AxesIndependently, Rect(0, 0, 200, 100)},
                   Case{ImageScaling::None, Rect(80, 30, 40, 40)}}) {
        v.setImageScaling(c.scaling);
        EXPECT_EQ(v.imageRect(), c.expected);
    }
    v.setImage(testing_support::solidImage(400, 400, Color(1, 0, 0)));
    v.setImageScaling(ImageScaling::None);
    // An image larger than the view is still centred, so its origin turns negative: (200 - 400) /
    // 2 = -100 and (100 - 400) / 2 = -150.
    EXPECT_EQ(v.imageRect(), Rect(-100, -150, 400, 400));
}

TEST_F(Controls, ImageViewDrawsItsImageUpright) {
    auto* v = add(new ImageView(Rect(0, 0, 40, 40)));
    v->setImageScaling(ImageScaling::AxesIndependently);
    // Red on top, blue below, as the bitmap's rows say.
    QImage bitmap(2, 2, Image::kFormat);
    bitmap.fill(Qt::blue);
    bitmap.setPixelColor(0, 0, Qt::red);
    bitmap.setPixelColor(1, 0, Qt::red);
    v->setImage(Image::fromQImage(bitmap));
    QImage shot = v->grab().toImage();
    // Sampled near the top and bottom edges, away from the middle where the two colours meet.
    EXPECT_EQ(pixelAt(shot, 20, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(shot, 20, shot.height() - 3), (Rgba{0, 0, 255, 255}));
}

TEST_F(Controls, StepperStepsWithinItsRange) {
    auto* s = add(new Stepper(Rect(10, 10, 15, 24)));
    s->setMinValue(0);
    s->setMaxValue(2);
    QTest::mouseClick(s, Qt::LeftButton, {}, at(s, 7, 20));
    QTest::mouseClick(s, Qt::LeftButton, {}, at(s, 7, 20));
    QTest::mouseClick(s, Qt::LeftButton, {}, at(s, 7, 20));
    // The third press finds the value at its maximum and leaves it there.
    EXPECT_EQ(s->intValue(), 2);
    QTest::mouseClick(s, Qt::LeftButton, {}, at(s, 7, 4));
    EXPECT_EQ(s->intValue(), 1);
    // Every press sends the action, including the one that could not raise the value.
    EXPECT_EQ(spy.sent.size(), 4u);
}

TEST_F(Controls, PopUpButtonPickSelectsAndSendsTheAction) {
    auto* p = add(new PopUpButton(Rect(10, 10, 140, 24)));
    p->addItemsWithTitles({"JPEG (*.jpg)", "PNG (*.png)"});
    EXPECT_EQ(p->indexOfSelectedItem(), 0);
    EXPECT_EQ(p->title(), "JPEG (*.jpg)");
    QTest::mouseClick(p, Qt::LeftButton, {}, at(p, 20, 12));
    ASSERT_NE(p->menu(), nullptr);
    // Triggers the second item directly, in place of a pointer pick in the open menu.
    p->menu()->actions().at(1)->trigger();
    EXPECT_EQ(p->indexOfSelectedItem(), 1);
    EXPECT_EQ(p->titleOfSelectedItem(), "PNG (*.png)");
    EXPECT_EQ(spy.sent.size(), 1u);
    // An index past the last item leaves the selection as it was.
    p->selectItemAtIndex(7);
    EXPECT_EQ(p->indexOfSelectedItem(), 1);
}

TEST_F(Controls, ColorWellFollowsThePanelWhileActive) {
    auto* w = add(new ColorWell(Rect(10, 10, 40, 24)));
    w->setColor(Color(0, 0, 1));
    EXPECT_TRUE(spy.sent.empty());
    QTest::mouseClick(w, Qt::LeftButton, {}, at(w, 20, 12));
    EXPECT_TRUE(w->isActive());
    // Activating the well hands its colour to the shared panel.
    EXPECT_EQ(ColorPanel::sharedColorPanel().color(), Color(0, 0, 1));
    ColorPanel::sharedColorPanel().setColor(Color(1, 0, 0));  // from code: not a pick
    EXPECT_TRUE(spy.sent.empty());
    QColorDialog* panel = nullptr;
    // The shared panel shows up as a colour dialog among the top-level widgets; changing the
    // dialog itself is what counts as a user's pick.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QColorDialog*>(top)) panel = d;
    ASSERT_NE(panel, nullptr);
    panel->setCurrentColor(QColor(0, 255, 0));  // as the user's pick arrives
    EXPECT_EQ(w->color(), Color(0, 1, 0));
    EXPECT_EQ(spy.sent.size(), 1u);
    w->deactivate();
    // Once deactivated, the well ignores the panel and keeps its green.
    panel->setCurrentColor(QColor(255, 255, 0));
    EXPECT_EQ(w->color(), Color(0, 1, 0));
    // The panel is shared between tests, so it is not left open for the next one.
    ColorPanel::sharedColorPanel().close();
}

// Counts its draws, to see which wells repaint.
struct CountedWell : ColorWell {
    using ColorWell::ColorWell;
    int draws = 0;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override {
        ++draws;
        ColorWell::drawRect(context, dirtyRect);
    }
};

TEST_F(Controls, ActivatingAWellRedrawsTheOneItTakesThePanelFrom) {
    auto* a = add(new CountedWell(Rect(10, 10, 40, 24)));
    auto* b = add(new CountedWell(Rect(100, 10, 40, 24)));
    QTest::mouseClick(a, Qt::LeftButton, {}, at(a, 20, 12));
    // Lets the repaints from the first activation finish, so that the reset counter holds only
    // draws caused by activating the other well.
    QTest::qWait(50);
    a->draws = 0;
    QTest::mouseClick(b, Qt::LeftButton, {}, at(b, 20, 12));
    QTest::qWait(50);
    EXPECT_TRUE(b->isActive());
    EXPECT_FALSE(a->isActive());
    EXPECT_GT(a->draws, 0);  // it no longer looks active
    ColorPanel::sharedColorPanel().close();
}

TEST_F(Controls, ProgressIndicatorFillsItsShareOfTheWidth) {
    auto* p = add(new ProgressIndicator(Rect(0, 0, 200, 10)));
    p->setMaxValue(60);
    p->setDoubleValue(30);
    QImage shot = p->grab().toImage();
    // 30 of 60 fills half of the 200 points, so the edge lies at 100, between the two samples.
    EXPECT_NE(pixelAt(shot, 90, 5), pixelAt(shot, 110, 5));
    EXPECT_EQ(pixelAt(shot, 10, 5), pixelAt(shot, 90, 5));
}

TEST_F(Controls, ViewToolTips) {
    auto* b = add(new Button(Rect(0, 0, 20, 20)));
    b->setToolTip("Open Image");
    EXPECT_EQ(b->toolTip(), "Open Image");
}

}  // namespace
