#pragma once
// The application shell as a test starts it: user defaults of the test's
// own (closing the main window quits at once, without the promotion window,
// whose own tests show it), the main menu loaded with its application
// delegate, and all of it taken down again afterwards. The application-wide
// state starts as a fresh program's and is put back so afterwards.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "app/AppDelegate.h"
#include "app/ApplicationClasses.h"
#include "engine/ApplicationState.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/UserDefaults.h"
#include "resources/ui/InterfaceFiles.h"

class ShellFixture : public ::testing::Test {
protected:
    void startShell() {
        using namespace platform::ui;
        resetApplicationState();
        ASSERT_TRUE(defaultsDir.isValid());
        UserDefaults::standardUserDefaults().useFileForTesting(defaultsDir.filePath("defaults.ini").toStdString());
        UserDefaults::standardUserDefaults().setBool(true, "notShowPromotionWindow");
        resources::registerInterfaceFiles();
        app::registerApplicationClasses();
        objects = *InterfaceFile::load("MainMenu", &Application::sharedApplication());
        delegate = app::AppDelegate::shared();
        ASSERT_NE(delegate, nullptr);
    }
    void TearDown() override {
        using namespace platform::ui;
        Application::sharedApplication().setMainMenu(nullptr);
        Application::sharedApplication().setDelegate(nullptr);
        objects.clear();
        ClassRegistry::unregisterClass("MainScreenViewController");
        QCoreApplication::processEvents();
        UserDefaults::standardUserDefaults().useFileForTesting("");
        resetApplicationState();
    }
    // A photo opened, a render measured or a crop made by an earlier test
    // stays in the process otherwise.
    static void resetApplicationState() {
        engine::ApplicationState& state = engine::ApplicationState::shared();
        state.setSelectedImageFile(nullptr);
        state.setSelectedImageFileToProccessing(nullptr);
        state.setCropObject(nullptr);
        state.setIsUiDisabled(false);
        state.setIsSubWindowOpened(false);
        state.setIsAppActive(true);
        state.setPixelsProcessRate(0);
        state.setBtnDeleteOnMenu(nullptr);
    }

    QTemporaryDir defaultsDir;
    platform::ui::TopLevelObjects objects;
    app::AppDelegate* delegate = nullptr;
};
