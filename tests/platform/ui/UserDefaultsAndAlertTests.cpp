/*
 * Checks that stored defaults survive a reopening of their file, and that alerts report the chosen
 * button both when run modally and as a sheet. The defaults object is shared by the process, so
 * its test points it at a temporary file. Alerts are answered by a helper that queues a click
 * before the event loop runs, since runModal() does not return until a button is chosen.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/ui/Alert.h"
#include "platform/ui/UserDefaults.h"
#include "platform/ui/Window.h"

using namespace platform;
using namespace platform::ui;

namespace {

TEST(UserDefaults, AbsentKeysReadAsNoAndValuesSurviveReopening) {
    QTemporaryDir dir;
    std::string file = dir.filePath("defaults.ini").toStdString();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.useFileForTesting(file);
    EXPECT_FALSE(defaults.boolForKey("notShowPromotionWindow"));
    EXPECT_FALSE(defaults.hasKey("notShowPromotionWindow"));
    defaults.setBool(true, "notShowPromotionWindow");
    defaults.setInteger(42, "count");
    // Writes the values out, so that opening the file again reads them from disk.
    defaults.synchronize();
    defaults.useFileForTesting(file);
    EXPECT_TRUE(defaults.boolForKey("notShowPromotionWindow"));
    EXPECT_EQ(defaults.integerForKey("count"), 42);
    defaults.removeObjectForKey("count");
    EXPECT_EQ(defaults.integerForKey("count"), 0);
    // The defaults object outlives this test but the file goes with dir, so the object is taken
    // off it here.
    defaults.useFileForTesting({});
}

// Clicks the button with the title on the alert that is up, once it is up.
void clickWhenShown(const QString& title, QString* seenText) {
    // A zero timer fires on the next pass of the event loop, including the one inside runModal().
    // While no alert is visible it queues itself again. The pointer is copied, so the caller's
    // string must outlive the wait.
    QTimer::singleShot(0, [=] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            *seenText = box->text() + "|" + box->informativeText();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == title) QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
        clickWhenShown(title, seenText);
    });
}

TEST(Alert, RunsApplicationModalAndReturnsTheChosenButton) {
    Alert alert;
    alert.messageText = "Could not save";
    alert.informativeText = "Quit anyway?";
    alert.addButtonWithTitle("Quit anyway");
    alert.addButtonWithTitle("Cancel");
    QString seen;
    clickWhenShown("Cancel", &seen);
    // Results count up in the order the buttons were added, so Cancel, the second, is first + 1.
    EXPECT_EQ(alert.runModal(), AlertFirstButtonReturn + 1);
    EXPECT_EQ(seen, "Could not save|Quit anyway?");
}

TEST(Alert, SheetReportsItsButtonLater) {
    Window window(Rect(0, 0, 300, 200), TitledWindowMask);
    window.show();
    Alert alert;
    alert.messageText = "Can't Process";
    int result = 0;
    alert.beginSheetModalForWindow(&window, [&](int r) { result = r; });
    EXPECT_EQ(result, 0);
    QString seen;
    // No button was added, so the alert supplies OK by itself.
    clickWhenShown("OK", &seen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return result != 0; }, 5000));
    EXPECT_EQ(result, AlertFirstButtonReturn);
    EXPECT_EQ(seen, "Can't Process|");
}

}  // namespace
