// The screen from the keyboard and in a window of any size: the save
// question answered by keys, Tab going field to field down the settings
// column, and the column showing its top, its fields clear of the
// scroller, whatever the window's size.

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/SavePanel.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Fixtures.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;
using testing_support::pixelAt;

// A key as the system sends it: to the window, which hands it to its focus.
void press(QWidget* window, Qt::Key key) {
    ASSERT_NE(window->windowHandle(), nullptr);
    QTest::keyClick(window->windowHandle(), key);
    QApplication::processEvents();
}

std::vector<Button*> buttonsOf(const Window* sheet) {
    std::vector<Button*> found;
    // Button has no meta-object of its own: the views are told apart by their type.
    for (QWidget* child : sheet->findChildren<QWidget*>())
        if (auto* b = dynamic_cast<Button*>(child); b && b->isVisible()) found.push_back(b);
    std::sort(found.begin(), found.end(), [&](Button* a, Button* b) { return a->mapTo(sheet, QPoint()).x() < b->mapTo(sheet, QPoint()).x(); });
    return found;
}

// Pixels of the focus ring's blue inside the button, on a grab of the sheet.
int ringPixels(const QImage& shot, const Window* sheet, const Button* button) {
    const QRect box(button->mapTo(sheet, QPoint(0, 0)), button->size());
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const auto p = pixelAt(shot, x, y);
            n += p.b > 200 && p.r < 120 && p.g > 100 && p.g < 190;
        }
    return n;
}

struct Answer {
    const char* name;
    std::vector<Qt::Key> keys;
    const char* focused;  // the button shown in focus before the last key
    const char* answered;
};

class SaveQuestionKeys : public EditingScreen, public ::testing::WithParamInterface<Answer> {};

// The focus starts on Save; Return saves, Escape cancels, Tab goes from
// button to button (round again after the last) with the ring on the one
// in focus, and Space clicks it.
TEST_P(SaveQuestionKeys, TheQuestionIsAnsweredFromTheKeyboard) {
    const Answer& a = GetParam();
    drop(writePhoto("photo.jpg", 80, 60));
    makeAnEdit();
    ASSERT_NO_FATAL_FAILURE(clickClose());
    Window* sheet = o().windowSaveChanges;
    ASSERT_TRUE(sheet->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    const std::vector<Button*> buttons = buttonsOf(sheet);
    ASSERT_EQ(buttons.size(), 3u);
    for (size_t i = 0; i + 1 < a.keys.size(); ++i) ASSERT_NO_FATAL_FAILURE(press(sheet, a.keys[i]));
    testing_support::runEventsFor(50);
    const QImage shot = sheet->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    for (const Button* b : buttons) {
        const bool shown = b->title() == a.focused;
        if (shown)
            EXPECT_GT(ringPixels(shot, sheet, b), 40) << b->title() << " shows no focus";
        else
            EXPECT_EQ(ringPixels(shot, sheet, b), 0) << b->title() << " shows focus it has not";
    }
    ASSERT_NO_FATAL_FAILURE(press(sheet, a.keys.back()));
    const std::string answered = a.answered;
    if (answered == "Save") {
        ASSERT_TRUE(waitFor([] { return SavePanel::shownPanel() != nullptr; })) << "no save panel";
        EXPECT_FALSE(sheet->isVisible());
        ASSERT_NO_FATAL_FAILURE(confirmSavePanel(path("saved.png")));
        // On the closing road the window stays, with the photo saved.
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("saved.png"))));
        EXPECT_TRUE(window->isVisible());
    } else if (answered == "Don't Save") {
        EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
        EXPECT_EQ(SavePanel::shownPanel(), nullptr);
    } else {
        EXPECT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(SavePanel::shownPanel(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SaveQuestionKeys,
    ::testing::Values(Answer{"return", {Qt::Key_Return}, "Save", "Save"},
                      Answer{"escape", {Qt::Key_Escape}, "Save", "Cancel"},
                      Answer{"space", {Qt::Key_Space}, "Save", "Save"},
                      Answer{"tab_space", {Qt::Key_Tab, Qt::Key_Space}, "Don't Save", "Don't Save"},
                      Answer{"tab_tab_space", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}, "Cancel", "Cancel"},
                      Answer{"round_escape", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Escape}, "Save", "Cancel"},
                      Answer{"tab_return", {Qt::Key_Tab, Qt::Key_Return}, "Don't Save", "Save"}),
    [](const auto& info) { return std::string(info.param.name); });

class SettingsColumn : public EditingScreen {
protected:
    void SetUp() override {
        EditingScreen::SetUp();
        window->makeKeyAndOrderFront();
        drop(writePhoto("photo.jpg", 600, 400));
        ASSERT_TRUE(waitFor([&] { return s().resizedInputImage != nullptr; }));
    }
    // The shown editable fields of the column, in the order they stand:
    // top down, then left to right.
    std::vector<QLineEdit*> fieldsInOrder() const {
        std::vector<QLineEdit*> fields;
        for (QLineEdit* e : o().scrollvwSettings->findChildren<QLineEdit*>())
            if (e->isVisible() && e->isEnabled()) fields.push_back(e);
        std::sort(fields.begin(), fields.end(), [](QLineEdit* a, QLineEdit* b) {
            const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        return fields;
    }
    // The column's part in view, in the scroll view's own (Qt) coordinates.
    QRect inView() const { return QRect(QPoint(0, 0), o().scrollvwSettings->contentView()->size()); }
    QRect inScroll(const QWidget* w) const { return QRect(w->mapTo(o().scrollvwSettings, QPoint()), w->size()); }
};

// Tab goes field to field in the order they stand, each reached by its
// turn, and a digit typed then lands in the field reached.
TEST_F(SettingsColumn, TabGoesFieldToFieldInTheOrderTheyStand) {
    for (screen::ToolType mode : {screen::ToolTypeCircular, screen::ToolTypeHorizontal, screen::ToolTypeCustom}) {
        screen().setupRightSettingOptionWithSelectionIndex(mode);
        QApplication::processEvents();
        const std::vector<QLineEdit*> fields = fieldsInOrder();
        ASSERT_GE(fields.size(), 4u) << mode;
        QTest::mouseClick(fields.front(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == fields.front(); })) << mode;
        for (size_t i = 1; i < fields.size(); ++i) {
            ASSERT_NO_FATAL_FAILURE(press(window.get(), Qt::Key_Tab));
            ASSERT_EQ(QApplication::focusWidget(), fields[i])
                << "mode " << mode << ": Tab from field " << i - 1 << " went elsewhere";
        }
    }
    // Edge softness to Vignette, and a 7 typed lands there.
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    QApplication::processEvents();
    QLineEdit* edge = o().txtEdgeBlurAmount->findChild<QLineEdit*>();
    QLineEdit* vignette = o().txtVignette->findChild<QLineEdit*>();
    ASSERT_TRUE(edge && vignette);
    QTest::mouseClick(edge, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == edge; }));
    ASSERT_NO_FATAL_FAILURE(press(window.get(), Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), vignette);
    QTest::keyClick(window->windowHandle(), Qt::Key_7);
    EXPECT_NE(o().txtVignette->stringValue().find('7'), std::string::npos);
}

// Whatever the window's size and however it came to it, the column shows
// its top (the first row's field in view) and no field reaches under the
// scroller.
TEST_F(SettingsColumn, TheColumnKeepsItsTopInViewAndItsFieldsClearOfTheScroller) {
    struct Sizes {
        double w1, h1, w2, h2;
    };
    for (const Sizes& z : {Sizes{1220, 700, 1220, 700}, Sizes{1728, 972, 1300, 800}, Sizes{1300, 800, 1220, 640},
                           Sizes{1220, 640, 1728, 972}}) {
        resizeWindow(z.w1, z.h1);
        screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
        QApplication::processEvents();
        resizeWindow(z.w2, z.h2);
        testing_support::runEventsFor(50);
        const std::string at = std::to_string(int(z.w1)) + "x" + std::to_string(int(z.h1)) + " to " +
                               std::to_string(int(z.w2)) + "x" + std::to_string(int(z.h2));
        const std::vector<QLineEdit*> fields = fieldsInOrder();
        ASSERT_FALSE(fields.empty()) << at;
        EXPECT_TRUE(inView().contains(inScroll(o().txtBlurAmount))) << at << ": the Blur field is out of view";
        const Rect visible = o().scrollvwSettings->contentView()->documentVisibleRect();
        EXPECT_EQ(visible.maxY(), o().scrollvwSettings->documentView()->frame().height()) << at;
        const Scroller* scroller = o().scrollvwSettings->verticalScroller();
        ASSERT_NE(scroller, nullptr);
        for (QLineEdit* f : fields)
            EXPECT_LE(inScroll(f).right(), inScroll(scroller).left() - 1) << at << ": a field under the scroller";
    }
    // A column scrolled by the user keeps its place through a resize.
    resizeWindow(1220, 640);
    screen().setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
    QApplication::processEvents();
    ScrollView* column = o().scrollvwSettings;
    const double fromTop = 60;
    column->scrollToPoint(Point(0, column->documentView()->frame().height() - column->contentSize().height - fromTop));
    const double before = column->documentView()->frame().height() - column->contentView()->documentVisibleRect().maxY();
    ASSERT_EQ(before, fromTop);
    resizeWindow(1220, 600);
    EXPECT_EQ(column->documentView()->frame().height() - column->contentView()->documentVisibleRect().maxY(), fromTop);
}

}  // namespace
}  // namespace screen_tests
