// The program as it starts: the main window with the real editing screen,
// which takes File > Open and shows the photo chosen.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/ApplicationClasses.h"
#include "app/MainWindowController.h"
#include "controls/ControlClasses.h"
#include "engine/ApplicationState.h"
#include "platform/TemporaryDirectory.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Menu.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/TitleBarWindow.h"
#include "platform/ui/UserDefaults.h"
#include "resources/ui/InterfaceFiles.h"
#include "screen/MainScreenViewController.h"
#include "screen/ScreenClasses.h"
#include "tests/app/ShellFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tools/ToolClasses.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Asks for the window's close as a window manager does (its close button,
// Alt+F4, the taskbar): a WM_DELETE_WINDOW message through the X server.
// False without an X connection.
bool closeAsTheWindowManagerDoes(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t id = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return id;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    return true;
}

class StartUp : public ShellFixture {
protected:
    void SetUp() override {
        controls::registerControlClasses();
        tools::registerToolClasses();
        screen::registerScreenClasses();
        engine::ApplicationState::shared().setSelectedImageFile(nullptr);
        ASSERT_NO_FATAL_FAILURE(startShell());
        UserDefaults::standardUserDefaults().setBool(true, "dontShowTips");
        Application::sharedApplication().finishLaunching();
        ASSERT_NE(delegate->mainWindowController(), nullptr);
        window = delegate->mainWindowController()->windowMain();
        ASSERT_NE(window, nullptr);
        editing = dynamic_cast<screen::MainScreenViewController*>(
            delegate->mainWindowController()->mainScreenViewController());
        ASSERT_NE(editing, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    std::string writePhoto(const std::string& name) {
        const std::string photo = platform::temporaryFilePath(name);
        testing_support::writeFile(photo, testing_support::imageFileBytes(testing_support::markedImage(400, 300), "jpeg"));
        return photo;
    }

    TitleBarWindow* window = nullptr;
    screen::MainScreenViewController* editing = nullptr;
};

TEST_F(StartUp, TheMainWindowCarriesTheEditingScreenWhichOpensFromTheFileMenu) {
    EXPECT_EQ(editing->windowMain(), window);
    EXPECT_EQ(window->titleBarView(), editing->outlets().vwTopContainer);
    ASSERT_NE(delegate->mainWindowController()->mainScreenView(), nullptr);
    EXPECT_EQ(editing->view()->frame().size, delegate->mainWindowController()->mainScreenView()->frame().size);

    const std::string photo = writePhoto("start-up.jpg");
    Menu* bar = Application::sharedApplication().mainMenu();
    ASSERT_NE(bar, nullptr);
    MenuItem* file = bar->itemWithTitle("File");
    ASSERT_TRUE(file && file->submenu());
    MenuItem* open = file->submenu()->itemWithTitle("Open…");
    ASSERT_NE(open, nullptr);
    open->qtAction()->trigger();
    OpenPanel* panel = OpenPanel::shownPanel();
    ASSERT_NE(panel, nullptr);
    panel->dialog()->selectFile(QString::fromStdString(photo));
    QMetaObject::invokeMethod(panel->dialog(), "accept");
    QApplication::processEvents();
    EXPECT_EQ(editing->state().imageUrl, photo);
    EXPECT_NE(editing->outlets().imgvwAfterBokesh->image(), nullptr);
    QApplication::processEvents();
    QImage shot = window->grab().toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(testing_support::artifactPath("main-window-photo-open.png"))));

    // Quit asks about an edited photo first, as closing does; Cancel keeps it.
    editing->state().isChangesMade = true;
    window->activateWindow();
    MenuItem* quit = file->submenu()->itemWithTitle("Quit Vistrane");
    ASSERT_NE(quit, nullptr);
    quit->qtAction()->trigger();
    QApplication::processEvents();
    ASSERT_NE(editing->outlets().windowSaveChanges, nullptr);
    EXPECT_TRUE(editing->outlets().windowSaveChanges->isVisible());
    EXPECT_EQ(delegate->applicationShouldTerminate(), TerminateReply::TerminateCancel);
    editing->tryToPerform("btnCancelChangesTapped:", nullptr);
    EXPECT_FALSE(editing->outlets().windowSaveChanges->isVisible());
    EXPECT_TRUE(window->isVisible());
    editing->state().isChangesMade = false;
    EXPECT_EQ(delegate->applicationShouldTerminate(), TerminateReply::TerminateNow);
}

// A close asked by the window manager (its close button, Alt+F4, the
// taskbar) takes the close button's road: edits are asked about first,
// Cancel keeps the window, and Don't Save ends the program.
TEST_F(StartUp, TheWindowManagersCloseAsksAboutUnsavedEdits) {
    editing->updateSelectedImageToBeFilteredWithPath(writePhoto("edited.jpg"));
    ASSERT_NE(editing->state().resizedInputImage, nullptr);
    editing->state().isChangesMade = true;
    Window* sheet = editing->outlets().windowSaveChanges;
    ASSERT_NE(sheet, nullptr);
    if (!closeAsTheWindowManagerDoes(window)) GTEST_SKIP() << "no X server";
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return sheet->isVisible(); })) << "closed without a question";
    EXPECT_TRUE(window->isVisible());
    editing->tryToPerform("btnCancelChangesTapped:", nullptr);
    testing_support::runEventsFor(50);
    EXPECT_TRUE(window->isVisible());

    QTimer::singleShot(0, [&] { closeAsTheWindowManagerDoes(window); });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (sheet->isVisible()) editing->tryToPerform("btnDontSaveChangesTapped:", nullptr);
    });
    watch.start(20);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window->isVisible());
}

}  // namespace

namespace {

// The controller's own load hands the photo to the editing screen by its notice.
TEST_F(StartUp, APhotoTheControllerLoadsOpensOnTheEditingScreen) {
    const std::string photo = writePhoto("through-the-controller.jpg");
    delegate->mainWindowController()->loadImageWithPath(photo);
    EXPECT_TRUE(delegate->mainWindowController()->isImageLoadedOnce());
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return editing->state().imageUrl == photo; }));
    EXPECT_NE(editing->outlets().imgvwAfterBokesh->image(), nullptr);
    EXPECT_EQ(window->titleBarView(), editing->outlets().vwTopContainer);
}

}  // namespace
