/*
 * Sends key clicks to the line editor inside a shown text field and counts the calls that reach
 * its delegate: Up and Right both arrive as the up call, Down and Left both as the down call, and
 * a letter arrives as neither.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "controls/CustomTextField.h"
#include "platform/ui/Window.h"

using namespace platform;
using namespace platform::ui;
using namespace controls;

namespace {

struct Listener : TextFieldDelegate, CustomTextFieldDelegate {
    int ups = 0, downs = 0;
    void upArrowKeyOnTextField(CustomTextField&) override { ++ups; }
    void downArrowKeyOnTextField(CustomTextField&) override { ++downs; }
};

TEST(CustomTextField, ReleasedArrowKeysReachItsDelegate) {
    Window window(Rect(0, 0, 200, 60), BorderlessWindowMask);
    auto* field = new CustomTextField(Rect(10, 10, 120, 24), "12");
    window.contentView()->addSubview(field);
    Listener listener;
    field->setDelegate(&listener);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(field->cornerRadius(), 8);
    QLineEdit* editor = field->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    // Two clicks of the up kind and three of the down kind, so that the unequal totals would show
    // the directions being swapped.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Right}) QTest::keyClick(editor, key);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Left, Qt::Key_Left}) QTest::keyClick(editor, key);
    QTest::keyClick(editor, Qt::Key_A);
    EXPECT_EQ(listener.ups, 2);
    EXPECT_EQ(listener.downs, 3);
}

}  // namespace
