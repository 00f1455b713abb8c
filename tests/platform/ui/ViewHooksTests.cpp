// What a view hears of its place: coming into a window and leaving it,
// frame and bounds changes when it posts them, standing cursor rects, and
// the commands a text box asks its delegate about.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>

#include "platform/ui/Cursor.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UndoManager.h"
#include "platform/ui/Window.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Counts its moves between windows and the window it was in after each.
class WindowWatcher : public View {
public:
    using View::View;
    // Stores window() as it is at the time of the call, so a null entry means the view has left
    // its window.
    void viewDidMoveToWindow() override { windows.push_back(window()); }
    std::vector<Window*> windows;
};

TEST(ViewHooks, AViewAndItsSubviewsHearThatTheyMovedIntoAWindowAndOut) {
    Window window(Rect(0, 0, 200, 100), BorderlessWindowMask);
    auto* holder = new WindowWatcher(Rect(0, 0, 50, 50));
    auto* inner = new WindowWatcher(Rect(0, 0, 10, 10));
    holder->addSubview(inner);  // neither is in a window yet
    EXPECT_TRUE(inner->windows.empty());
    window.contentView()->addSubview(holder);
    EXPECT_EQ(holder->windows, std::vector<Window*>{&window});
    EXPECT_EQ(inner->windows, std::vector<Window*>{&window});
    // Moving within the window is no move between windows.
    auto* other = new View(Rect(60, 0, 50, 50));
    window.contentView()->addSubview(other);
    // Adding a view that already has a superview moves it, without a removal first.
    other->addSubview(holder);
    EXPECT_EQ(holder->windows.size(), 1u);
    holder->removeFromSuperview();
    EXPECT_EQ(inner->windows, (std::vector<Window*>{&window, nullptr}));
    // Once removed, holder no longer belongs to the window's tree, so the test has to delete it.
    delete holder;

    auto* content = new WindowWatcher(Rect(0, 0, 200, 100));
    // A content view enters the window by another route than addSubview() and must hear of it too.
    window.setContentView(content);
    EXPECT_EQ(content->windows, std::vector<Window*>{&window});
}

TEST(ViewHooks, FrameAndBoundsChangesArePostedOnlyWhenAsked) {
    View view(Rect(0, 0, 50, 50));
    std::vector<std::string> heard;
    Observation frames = NotificationCenter::defaultCenter().addObserver(
        kViewFrameDidChangeNotification, [&](const Notification& n) {
            // The observer gets this note from whichever view posts it, so the sender is compared.
            // The cast requires the object to be stored as a View*.
            if (std::any_cast<View*>(n.object) == &view) heard.push_back(n.name);
        });
    Observation bounds = NotificationCenter::defaultCenter().addObserver(
        kViewBoundsDidChangeNotification, [&](const Notification& n) {
            if (std::any_cast<View*>(n.object) == &view) heard.push_back(n.name);
        });
    view.setFrame(Rect(0, 0, 60, 50));
    // Posting is off until asked for, so the first change of frame goes unheard.
    EXPECT_TRUE(heard.empty());
    view.setPostsFrameChangedNotifications(true);
    view.setPostsBoundsChangedNotifications(true);
    view.setFrame(Rect(0, 0, 60, 50));  // the same frame: no change
    view.setFrame(Rect(5, 0, 60, 50));
    view.setBoundsOrigin(Point(3, 4));
    EXPECT_EQ(heard, (std::vector<std::string>{kViewFrameDidChangeNotification, kViewBoundsDidChangeNotification}));
}

TEST(ViewHooks, CursorRectsAddedFromOutsideStandUntilDiscarded) {
    View view(Rect(0, 0, 50, 50));
    view.addCursorRect(Rect(0, 0, 50, 50), Cursor::arrowCursor());
    view.addCursorRect(Rect(0, 0, 50, 50), Cursor::arrowCursor());  // once is enough
    view.addCursorRect(Rect(0, 0, 10, 10), Cursor::openHandCursor());
    // Three calls leave two entries, because the second call repeats both the rect and the cursor
    // of the first.
    ASSERT_EQ(view.cursorRects().size(), 2u);
    EXPECT_EQ(view.cursorRects()[0].cursor, Cursor::arrowCursor());
    view.discardCursorRects();
    EXPECT_TRUE(view.cursorRects().empty());
}

TEST(UndoManager, AStepThatRegistersItsInverseUndoesAndRedoesOverAndOver) {
    UndoManager undo;
    int value = 0;
    // A std::function, not auto, because the lambda has to call itself from the step it registers.
    std::function<void(int)> set = [&](int v) {
        const int before = value;
        // before is copied, as each step must keep the value of its own time; value itself will
        // have moved on when the step runs.
        undo.registerUndo([&, before] { set(before); });
        value = v;
    };
    set(1);
    set(2);
    // Runs set(1), which registers set(2) as its inverse. Registered during an undo, that step
    // becomes the redo.
    undo.undo();
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(undo.canRedo());
    undo.redo();
    EXPECT_EQ(value, 2);
    undo.undo();
    undo.undo();
    // The two undos go from 2 to 1 and from 1 to 0, which uses up both steps.
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(undo.canUndo());
    // Brings value to 1 and leaves the step to 2 still to be redone; the new change below drops
    // that step.
    undo.redo();
    set(5);  // a new change leaves nothing to redo
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    // set(5) noted 1 as the value before it, so undoing it returns there and not to 2.
    EXPECT_EQ(value, 1);
}

// Takes the text box's commands when told to, and notes the notices.
struct CommandTaker : TextFieldDelegate {
    bool takes = false;
    std::vector<std::string> commands, notices;
    void controlTextDidBeginEditing(const Notification& n) override { notices.push_back(n.name); }
    void controlTextDidChange(const Notification& n) override { notices.push_back(n.name); }
    void controlTextDidEndEditing(const Notification& n) override { notices.push_back(n.name); }
    // Returning true tells the box that the command is dealt with, so its own handling is left
    // out; false leaves the command to the box. The command is noted either way.
    bool control(Control&, TextView& textView, const std::string& command) override {
        commands.push_back(command);
        if (!takes) return false;
        // Different marks for Return and Tab let the final text show which command put in what.
        textView.insertText(command == kInsertNewlineCommand ? "|" : "_");
        return true;
    }
};

struct ActionCounter : Object {
    int sent = 0;
    // Counts the action and, as the count is never zero here, also reports it as handled.
    bool tryToPerform(std::string_view, Object*) override { return ++sent; }
};

class TextBoxCommands : public ::testing::Test {
protected:
    void SetUp() override {
        box = new TextBox(Rect(10, 10, 200, 60));
        // Gives Tab another field to move the focus to.
        next = new TextField(Rect(10, 100, 100, 22));
        window.contentView()->addSubview(box);
        window.contentView()->addSubview(next);
        box->setEditable(true);
        box->setDelegate(&taker);
        box->setTarget(&actions);
        box->setAction("done:");
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Keyboard focus needs an active window, so the test waits for that before it makes the
        // box first responder.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->becomeFirstResponder();
        // The box wraps a Qt editor, and simulated keys have to go to that inner widget.
        editor = box->findChild<QPlainTextEdit*>();
        ASSERT_NE(editor, nullptr);
    }
    // The delegate and target outlive the window, which tells them of its end.
    CommandTaker taker;
    ActionCounter actions;
    Window window{Rect(0, 0, 300, 200), BorderlessWindowMask};
    TextBox* box = nullptr;
    TextField* next = nullptr;
    QPlainTextEdit* editor = nullptr;
};

TEST_F(TextBoxCommands, ADelegateThatTakesReturnAndTabDoesWhatItLikes) {
    taker.takes = true;
    QTest::keyClicks(editor, "a");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Tab);
    // Return became "|" and Tab became "_", with no line break or tab character beside them.
    EXPECT_EQ(box->stringValue(), "a|_");
    EXPECT_EQ(taker.commands, (std::vector<std::string>{kInsertNewlineCommand, kInsertTabCommand}));
    EXPECT_TRUE(box->hasKeyboardFocus());
    // The delegate took Return, so the box neither ended the editing nor sent its action.
    EXPECT_EQ(actions.sent, 0);
    EXPECT_EQ(taker.notices.front(), kControlTextDidBeginEditingNotification);
}

TEST_F(TextBoxCommands, LeftToTheBoxReturnEndsEditingAndTabMovesOn) {
    // takes is still false here, so the delegate sees the commands but declines them.
    QTest::keyClicks(editor, "a");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(box->stringValue(), "a");
    EXPECT_FALSE(box->hasKeyboardFocus());
    // Return, left to the box, sends the action to the target once, besides ending the editing.
    EXPECT_EQ(actions.sent, 1);
    EXPECT_EQ(taker.notices.back(), kControlTextDidEndEditingNotification);

    // Return gave up the focus, so the box needs it again before Tab can be tried.
    box->becomeFirstResponder();
    ASSERT_TRUE(box->hasKeyboardFocus());
    QTest::keyClick(editor, Qt::Key_Tab);
    // Tab moved the focus and put no tab character into the text.
    EXPECT_EQ(box->stringValue(), "a");
    EXPECT_FALSE(box->hasKeyboardFocus());
}

}  // namespace
