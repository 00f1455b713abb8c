// The program as it starts: the main window with the real editing screen,
// which takes File > Open and shows the photo chosen.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTest>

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
#include "resources/ui/InterfaceFiles.h"
#include "screen/MainScreenViewController.h"
#include "screen/ScreenClasses.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tools/ToolClasses.h"

using namespace platform;
using namespace platform::ui;

namespace {

TEST(StartUp, TheMainWindowCarriesTheEditingScreenWhichOpensFromTheFileMenu) {
    resources::registerInterfaceFiles();
    controls::registerControlClasses();
    tools::registerToolClasses();
    screen::registerScreenClasses();
    app::registerApplicationClasses();
    engine::ApplicationState::shared().setSelectedImageFile(nullptr);
    TopLevelObjects objects = *InterfaceFile::load("MainMenu", &Application::sharedApplication());
    app::AppDelegate* delegate = app::AppDelegate::shared();
    ASSERT_NE(delegate, nullptr);
    Application::sharedApplication().finishLaunching();

    ASSERT_NE(delegate->mainWindowController(), nullptr);
    TitleBarWindow* window = delegate->mainWindowController()->windowMain();
    ASSERT_NE(window, nullptr);
    auto* editing = dynamic_cast<screen::MainScreenViewController*>(
        delegate->mainWindowController()->mainScreenViewController());
    ASSERT_NE(editing, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(editing->windowMain(), window);
    EXPECT_EQ(window->titleBarView(), editing->outlets().vwTopContainer);
    ASSERT_NE(delegate->mainWindowController()->mainScreenView(), nullptr);
    EXPECT_EQ(editing->view()->frame().size, delegate->mainWindowController()->mainScreenView()->frame().size);

    const std::string photo = platform::temporaryFilePath("start-up.jpg");
    testing_support::writeFile(photo, testing_support::imageFileBytes(testing_support::markedImage(400, 300), "jpeg"));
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

    Application::sharedApplication().setMainMenu(nullptr);
    Application::sharedApplication().setDelegate(nullptr);
    objects.clear();
    ClassRegistry::unregisterClass("MainScreenViewController");
    QCoreApplication::processEvents();
}

}  // namespace
