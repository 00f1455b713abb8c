/*
 * Starts the application shell and checks it from launch to quit: window and screen set-up, menus,
 * shortcuts, dragging, resizing and closing. AppShell's SetUp starts the shell but does not finish
 * launching, so a test can first register a stub screen, attach a Spy or check the initial state,
 * and then call launch(). Most effects are observed through notifications, a Spy recording them in
 * order and optionally sampling state while they are delivered. The sizing table calls the frame
 * calculation directly and needs no shell.
 */
#include <gtest/gtest.h>

#include <cctype>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include "app/AppDelegate.h"
#include "app/ApplicationClasses.h"
#include "app/MainWindowController.h"
#include "controls/MouseDownView.h"
#include "engine/NSImageFilters.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TitleBarWindow.h"
#include "platform/ui/UserDefaults.h"
#include "resources/ImageResources.h"
#include "resources/ui/InterfaceFiles.h"
#include "tests/app/LoopRun.h"
#include "tests/app/ShellFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace platform::ui;
using app::AppDelegate;

namespace {

// Stands in for the editing screen: a view that loads on request, and a
// window delegate while the controller installs it.
struct ScreenStub : ViewController, WindowDelegate {
    // Static because the registry's factory makes the screen, out of the test's hands. The values
    // outlive a test, so SetUp resets them.
    static inline int made = 0;
    static inline bool viewLoaded = false;
    ScreenStub() { ++made; }
    void loadView() override {
        // The small size is only a start: the launch test expects the view to fill its container
        // once installed.
        auto* view = new View(Rect(0, 0, 10, 10));
        view->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        setView(view);
    }
    void viewDidLoad() override { viewLoaded = true; }
};

// Counts the notifications of some names, in order.
struct Spy {
    std::vector<std::string> heard;
    // Holds what addObserver returns, for as long as the spy lives.
    std::vector<Observation> observations;
    std::function<void(const Notification&)> onEach;
    explicit Spy(std::initializer_list<const char*> names) {
        for (const char* n : names)
            observations.push_back(NotificationCenter::defaultCenter().addObserver(n, [this](const Notification& note) {
                heard.push_back(note.name);
                // Runs during delivery, after the name is recorded, so a test can sample state
                // that changes again once the notification is over.
                if (onEach) onEach(note);
            }));
    }
    size_t count(const std::string& name) const { return std::count(heard.begin(), heard.end(), name); }
};

class AppShell : public ShellFixture {
protected:
    // Stops short of launching, so tests can still prepare what the launch will find.
    void SetUp() override {
        ScreenStub::made = 0, ScreenStub::viewLoaded = false;
        startShell();
    }
    // Call this before launch(), which looks the screen up by this class name. Tests that leave it
    // out run with no screen controller.
    void withScreen() {
        ClassRegistry::registerClass("MainScreenViewController", [] { return std::make_unique<ScreenStub>(); });
    }
    // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore wrap
    // it in ASSERT_NO_FATAL_FAILURE, so that they stop before using a null controller or window.
    void launch() {
        Application::sharedApplication().finishLaunching();
        ASSERT_NE(controller(), nullptr);
        ASSERT_NE(window(), nullptr);
    }
    app::MainWindowController* controller() { return delegate->mainWindowController(); }
    // Dereferences the controller, so it is usable only after a successful launch().
    TitleBarWindow* window() { return controller()->windowMain(); }
    // The item of that title in the menu bar's menu, or null.
    MenuItem* item(const std::string& menu, const std::string& title) {
        Menu* bar = Application::sharedApplication().mainMenu();
        MenuItem* top = bar ? bar->itemWithTitle(menu) : nullptr;
        Menu* submenu = top ? top->submenu() : nullptr;
        return submenu ? submenu->itemWithTitle(title) : nullptr;
    }

};

TEST_F(AppShell, LaunchShowsTheMainWindowWithTheScreenInstalledBeforeTheHeaderIsAnnounced) {
    withScreen();
    // Attached before launch(), as the header is announced during it and a later spy would miss
    // it.
    Spy spy{app::kNotificationSetupHeader};
    bool loadedWhenAnnounced = false;
    Window* announced = nullptr;
    WindowDelegate* delegateWhenAnnounced = nullptr;
    // The state is sampled inside the callback because the launch hands the window to another
    // delegate afterwards; reading it later would show only the final one.
    spy.onEach = [&](const Notification& n) {
        loadedWhenAnnounced = ScreenStub::viewLoaded;
        if (auto* w = n.userInfoValue<Window*>(app::kWindowObjectKey)) announced = *w;
        if (announced) delegateWhenAnnounced = announced->delegate();
    };
    EXPECT_EQ(delegate->selectedImageFile(), nullptr);
    EXPECT_EQ(delegate->cropObject(), nullptr);
    EXPECT_EQ(delegate->pixelsProcessRate(), 0);
    // Before launch the list is absent, afterwards it is present but empty, and the test keeps the
    // two apart.
    EXPECT_FALSE(delegate->arraySelectedImagesToProcess().has_value());
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(delegate->arraySelectedImagesToProcess().has_value());
    EXPECT_TRUE(delegate->arraySelectedImagesToProcess()->empty());
    EXPECT_EQ(delegate->selectedCropRatio(), 0);
    EXPECT_EQ(delegate->selectedImageFileToProccessing(), nullptr);

    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(spy.count(app::kNotificationSetupHeader), 1u);
    EXPECT_TRUE(loadedWhenAnnounced);
    EXPECT_EQ(announced, window());
    ASSERT_NE(controller()->mainScreenViewController(), nullptr);
    ASSERT_NE(controller()->mainScreenView(), nullptr);
    View* screenView = controller()->mainScreenViewController()->view();
    ASSERT_NE(screenView, nullptr);
    EXPECT_EQ(screenView->superview(), controller()->mainScreenView());
    EXPECT_EQ(screenView->frame(), controller()->mainScreenView()->bounds());
    ASSERT_EQ(controller()->viewController(), controller()->mainScreenViewController());
    EXPECT_EQ(controller()->viewController()->title(), "MainScreenViewController");
    // The screen is the window's delegate while it is installed, the controller after.
    auto* stub = dynamic_cast<ScreenStub*>(controller()->mainScreenViewController());
    ASSERT_NE(stub, nullptr);
    // ScreenStub has two bases, so the cast selects its WindowDelegate part, which is the address
    // the window holds.
    EXPECT_EQ(delegateWhenAnnounced, static_cast<WindowDelegate*>(stub));
    EXPECT_EQ(window()->delegate(), controller());
    EXPECT_EQ(window()->backgroundColor(), Color::black());
    EXPECT_TRUE(window()->isMovableByWindowBackground());

    EXPECT_TRUE(delegate->isAppActive());
    EXPECT_TRUE(ColorPanel::sharedColorPanel().showsAlpha());
    ASSERT_NE(delegate->btnDeleteOnMenu(), nullptr);
    EXPECT_TRUE(delegate->btnDeleteOnMenu()->isHidden());
    // File and Help work from the start: nothing else would ever enable them.
    ASSERT_NE(delegate->menuFile(), nullptr);
    ASSERT_NE(delegate->menuHelp(), nullptr);
    EXPECT_TRUE(delegate->menuFile()->isEnabled());
    EXPECT_TRUE(delegate->menuHelp()->isEnabled());
}

// No launch() here: what SetUp starts is enough for the lookup to work.
TEST_F(AppShell, EffectsFindTheProgramsImagesByName) {
    // The start-up the program's entry runs hands the engine its image lookup.
    const ImageRef picture = testing_support::solidImage(6, 4, Color(0.2, 0.4, 0.8));
    const ImageRef resource = resources::imageNamed("close-normal");
    ASSERT_TRUE(resource);
    const ImageRef named = engine::NSImageFilters::blendMode(picture, "CISourceOverCompositing", "close-normal");
    ASSERT_TRUE(named);
    // The result keeps the size of the picture, whatever size the named resource has.
    EXPECT_EQ(named->size(), Size(6, 4));
    const ImageRef direct =
        engine::NSImageFilters::blendImage(picture, picture, "CISourceOverCompositing", resource->copy());
    ASSERT_TRUE(direct);
    // Equal bitmaps show that the name led to this very resource, since the direct call blends the
    // same image without any lookup.
    EXPECT_EQ(named->bitmap(), direct->bitmap());
    // An unknown name must give a null image, not the picture unblended.
    EXPECT_FALSE(engine::NSImageFilters::blendMode(picture, "CISourceOverCompositing", "no-such-image"));
}

TEST_F(AppShell, OpeningTheMainWindowTwiceKeepsOneControllerAndOneScreen) {
    withScreen();
    ASSERT_NO_FATAL_FAILURE(launch());
    app::MainWindowController* first = controller();
    delegate->openMainWindow(nullptr);
    EXPECT_EQ(controller(), first);
    int windows = 0;
    // Qt lists every top-level widget, so the cast picks out the main window type, and each match
    // adds 1 to the count.
    for (QWidget* w : QApplication::topLevelWidgets()) windows += dynamic_cast<TitleBarWindow*>(w) != nullptr;
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(ScreenStub::made, 1);
}

TEST_F(AppShell, SettingUpAgainReannouncesTheWindowAndResetsItsFrame) {
    withScreen();
    ASSERT_NO_FATAL_FAILURE(launch());
    Rect home = window()->frame();
    // Moves the window away from its launch frame, so that the reset checked below is a visible
    // change.
    window()->setFrame(Rect(10, 10, 1300, 800), true);
    // Created after launch, so the count covers the second announcement alone.
    Spy spy{app::kNotificationSetupHeader};
    WindowDelegate* delegateWhenAnnounced = nullptr;
    spy.onEach = [&](const Notification&) { delegateWhenAnnounced = window()->delegate(); };
    controller()->setupAndShowMainScreen();
    EXPECT_EQ(spy.count(app::kNotificationSetupHeader), 1u);
    // The accessor returns a ViewController, and the dynamic_cast crosses from there to the
    // WindowDelegate base of the same object. Seeing the screen here means the delegate goes to it
    // and back again on every set-up.
    EXPECT_EQ(delegateWhenAnnounced, dynamic_cast<WindowDelegate*>(controller()->mainScreenViewController()));
    EXPECT_EQ(window()->delegate(), controller());
    EXPECT_EQ(window()->frame(), home);
    // Still 1: the existing screen is installed again and no second one is made.
    EXPECT_EQ(ScreenStub::made, 1);
    ASSERT_NE(controller()->mainScreenViewController(), nullptr);
    EXPECT_EQ(controller()->mainScreenViewController()->view()->superview(), controller()->mainScreenView());
}

TEST_F(AppShell, ReinstallingTheScreenTellsTheObserversOfViewController) {
    withScreen();
    ASSERT_NO_FATAL_FAILURE(launch());
    int told = 0;
    ViewController* seen = nullptr;
    std::any represented;
    // The token keeps the observation going. The callback reads the controller itself, so it sees
    // the state at the moment of the change.
    auto token = controller()->addObserverForKeyPath("viewController", [&] {
        ++told;
        seen = controller()->viewController();
        if (seen) represented = seen->representedObject();
    });
    // Kept in a named variable so that it listens for the whole test; a change announced for
    // "window" fails the test at once.
    auto other = controller()->addObserverForKeyPath("window", [&] { ADD_FAILURE() << "only viewController changed"; });
    controller()->setupAndShowMainScreen();
    EXPECT_EQ(told, 1);
    ASSERT_NE(controller()->mainScreenViewController(), nullptr);
    EXPECT_EQ(seen, controller()->mainScreenViewController());
    // Told once the view is in: it carries the number of its subviews.
    const size_t* subviews = std::any_cast<size_t>(&represented);
    ASSERT_NE(subviews, nullptr);
    EXPECT_EQ(*subviews, seen->view()->subviews().size());
    // Resetting the token ends the observation, so the next set-up must leave the count at 1.
    token.reset();
    controller()->setupAndShowMainScreen();
    EXPECT_EQ(told, 1);
}

// A drag area of the main window (the title strip, say) has the controller as its delegate.
TEST_F(AppShell, DraggingByADragAreaMovesTheMainWindowButNotAboveTheScreenTop) {
    ASSERT_NO_FATAL_FAILURE(launch());
    std::optional<Screen> screen = Screen::mainScreen();
    ASSERT_TRUE(screen.has_value());
    const Rect full = screen->frame();
    auto* area = new controls::MouseDownView(Rect(0, 0, 200, 30));
    // Stands in for a drag strip; making the controller its delegate below is what links its mouse
    // events to the window.
    window()->contentView()->addSubview(area);
    area->setDelegate(controller());
    window()->setFrame(Rect(100, 100, 1220, 700), true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    // Read back from the window instead of assuming 100, 100, so that the checks measure the
    // movement alone.
    const Rect start = window()->frame();

    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(area, QPoint(40, 30));  // 30 right, 20 down
    EXPECT_NEAR(window()->frame().x(), start.x() + 30, 1);
    // Mouse positions grow downwards but window frames grow upwards from the bottom of the screen,
    // so 20 down takes 20 off y.
    EXPECT_NEAR(window()->frame().y(), start.y() - 20, 1);
    EXPECT_EQ(window()->frame().size, start.size);

    // Positions are relative to the area, which has moved along with the window. Local x 10 is
    // again the point that was pressed, so there is no sideways movement and x stays at start +
    // 30.
    QTest::mouseMove(area, QPoint(10, -5000));  // straight up, far above the screen
    // The top edge, y plus height, stops at the top of the screen although the pointer goes far
    // beyond it.
    EXPECT_NEAR(window()->frame().y() + window()->frame().height(), full.y() + full.height(), 1);
    EXPECT_NEAR(window()->frame().x(), start.x() + 30, 1);
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(40, 30));
}

TEST_F(AppShell, QuittingFromTheMenuEndsTheProgramWithoutAQuestion) {
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_EQ(delegate->applicationShouldTerminate(), TerminateReply::TerminateNow);
    MenuItem* quit = item("File", "Quit Vistrane");
    ASSERT_NE(quit, nullptr);
    // A question would hold the loop until it is answered; it is answered with a close.
    bool askedSomething = false;
    // Polls every 20 ms while the loop runs, so a modal question is noticed and closed instead of
    // blocking the test.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            askedSomething = true;
            modal->close();
        }
    });
    watch.start(20);
    // A guard against hanging: if quitting does not end the loop within 5 seconds, it ends with 99
    // and the check for 0 fails.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    giveUp.start(5000);
    // Queued so that it fires inside exec(); triggered earlier, there would be no running loop to
    // end.
    QTimer::singleShot(0, quit->qtAction(), &QAction::trigger);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(askedSomething);
}

TEST_F(AppShell, WithoutAnEditingScreenTheWindowShowsAnEmptyContentArea) {
    Spy spy{app::kNotificationSetupHeader};
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_EQ(controller()->mainScreenViewController(), nullptr);
    ASSERT_NE(controller()->mainScreenView(), nullptr);
    EXPECT_TRUE(controller()->mainScreenView()->subviews().empty());
    // The header is announced even when there is no screen to install.
    EXPECT_EQ(spy.count(app::kNotificationSetupHeader), 1u);
    // The window must be on the screen before it is grabbed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    QImage shot = window()->grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(testing_support::artifactPath("main-window.png"))));
    // Taken from the size of the image, not of the window, because a grab is larger on a display
    // with a pixel ratio above 1.
    QPoint middle(shot.width() / 2, shot.height() / 2);
    EXPECT_EQ(testing_support::pixelAt(shot, middle.x(), middle.y()), (testing_support::Rgba{0, 0, 0, 255}));
}

struct MenuCase {
    const char* menu;
    const char* item;
    const char* notification;
};

// GoogleTest finds this by argument lookup and prints "File > Save" on failure instead of the raw
// bytes of the struct.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.menu << " > " << c.item; }

class MenuChoices : public AppShell, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuChoices, PostTheirNotification) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const MenuCase& c = GetParam();
    // Listens to every notification in the table, not just the expected one, so an item that posts
    // a wrong or an additional one fails the comparison.
    Spy spy{app::kNotificationOpenPhotoFromMenuTapped, app::kNotificationClosePhotoFromMenuTapped,
            app::kNotificationSavePhotoFromMenuTapped, app::kNotificationDeleteKeyFromMenuTapped,
            app::kNotificationShowTips};
    MenuItem* menuItem = item(c.menu, c.item);
    ASSERT_NE(menuItem, nullptr);
    menuItem->setHidden(false);  // Delete shows only while a text box is edited
    menuItem->qtAction()->trigger();
    EXPECT_EQ(spy.heard, std::vector<std::string>{c.notification});
}

INSTANTIATE_TEST_SUITE_P(
    Table, MenuChoices,
    ::testing::Values(MenuCase{"File", "Open…", app::kNotificationOpenPhotoFromMenuTapped},
                      MenuCase{"File", "Close", app::kNotificationClosePhotoFromMenuTapped},
                      MenuCase{"File", "Save", app::kNotificationSavePhotoFromMenuTapped},
                      MenuCase{"File", "Save As…", app::kNotificationSavePhotoFromMenuTapped},
                      MenuCase{"Edit", "Delete", app::kNotificationDeleteKeyFromMenuTapped},
                      MenuCase{"Help", "Tips", app::kNotificationShowTips}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so all else is dropped: "File"
        // and "Save As…" give FileSaveAs. The cast is needed because the bytes of "…" can be
        // negative as char, which std::isalnum does not allow.
        std::string name;
        for (const char* part : {info.param.menu, info.param.item})
            for (const char* c = part; *c; ++c)
                if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

TEST_F(AppShell, KeyEquivalentsReachTheMenu) {
    ASSERT_NO_FATAL_FAILURE(launch());
    Spy spy{app::kNotificationOpenPhotoFromMenuTapped, app::kNotificationSavePhotoFromMenuTapped};
    const std::vector<std::string> both{app::kNotificationOpenPhotoFromMenuTapped,
                                        app::kNotificationSavePhotoFromMenuTapped};
    // Shortcuts go to the active window.
    window()->activateWindow();
    // Activation is asynchronous, so the keys are sent only once the window has become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window(), 3000));
    QTest::keyClick(window(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(window(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // Compares the whole list, so each shortcut must post exactly once and in the order typed.
    EXPECT_EQ(spy.heard, both);
}

TEST_F(AppShell, WindowChangesBecomeResizeNotifications) {
    ASSERT_NO_FATAL_FAILURE(launch());
    Spy spy{app::kNotificationWindowResized, app::kNotificationWindowEndResizing};
    window()->setFrame(Rect(50, 50, 1300, 760), true);
    // At least one, since a single frame change may be reported in several steps.
    EXPECT_GE(spy.count(app::kNotificationWindowResized), 1u);
    // A frame set by code is a resize, but not the end of one; that needs a finished drag or a
    // full-screen change.
    EXPECT_EQ(spy.count(app::kNotificationWindowEndResizing), 0u);

    // Looks up whatever widget lies 2 pixels inside the right edge at half height, as that is
    // where a resize drag starts.
    QWidget* rightEdge = window()->childAt(window()->width() - 2, window()->height() / 2);
    ASSERT_NE(rightEdge, nullptr);
    QTest::mousePress(rightEdge, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(rightEdge, QPoint(-20, 2));
    QTest::mouseRelease(rightEdge, Qt::LeftButton, {}, QPoint(-20, 2));
    EXPECT_EQ(spy.count(app::kNotificationWindowEndResizing), 1u);

    window()->toggleFullScreen();
    window()->toggleFullScreen();
    // The count accumulates: one from the drag, one from entering full screen and one from leaving
    // it.
    EXPECT_EQ(spy.count(app::kNotificationWindowEndResizing), 3u);
}

TEST_F(AppShell, ActivationFollowsTheApplication) {
    ASSERT_NO_FATAL_FAILURE(launch());
    // Calls the delegate directly, so the result does not depend on which window the desktop
    // really has in front.
    delegate->applicationWillResignActive();
    EXPECT_FALSE(delegate->isAppActive());
    delegate->applicationDidBecomeActive();
    EXPECT_TRUE(delegate->isAppActive());
}

TEST_F(AppShell, ClosingTheMainWindowEndsTheProgramButOtherWindowsDoNot) {
    ASSERT_NO_FATAL_FAILURE(launch());
    Window panel(Rect(0, 0, 200, 100), TitledWindowMask);
    panel.show();
    bool openAfterThePanel = false;
    LoopRun run;
    // The closing happens inside the running loop, because the test is about what ends that loop.
    // The callbacks capture locals by reference, which is fine as exec() returns before they go
    // out of scope.
    run.soon([&] {
        panel.close();
        // Work queued by the panel's closing gets its turn first. If that had ended the program,
        // the main window would never be closed here and openAfterThePanel would stay false.
        run.afterMainQueue([&] {
            openAfterThePanel = window()->isVisible();
            window()->performClose();
        });
    });
    EXPECT_EQ(run.exec(5000), 0);
    EXPECT_TRUE(openAfterThePanel);
}

using testing_support::PrintTo;

struct SizingCase {
    // Becomes the test's name, so it must be unique and purely alphanumeric.
    const char* name;
    // Empty when there is no screen.
    std::optional<Rect> visible;
    Rect frame;
    Size minSize, maxSize;
};

// Derives from plain TestWithParam, as the calculation needs neither a window nor a running shell.
class MainWindowSizing : public ::testing::TestWithParam<SizingCase> {};

TEST_P(MainWindowSizing, FollowsTheVisibleFrame) {
    const SizingCase& c = GetParam();
    app::MainWindowFrame f = app::mainWindowFrameForVisibleFrame(c.visible);
    // Compared with a tolerance because a twentieth of the visible frame can be fractional, such
    // as 38.85 for a height of 777.
    EXPECT_NEAR(f.frame.x(), c.frame.x(), 1e-3);
    EXPECT_NEAR(f.frame.y(), c.frame.y(), 1e-3);
    EXPECT_NEAR(f.frame.width(), c.frame.width(), 1e-3);
    EXPECT_NEAR(f.frame.height(), c.frame.height(), 1e-3);
    EXPECT_EQ(f.minSize, c.minSize);
    EXPECT_EQ(f.maxSize, c.maxSize);
    // Containment is promised only where 0.9 of the visible frame reaches the minimum of 1220 ×
    // 700. Below that the minimum wins while the origin stays a twentieth in: on the laptop the
    // right edge is 64 + 1220 = 1284, beyond 1280.
    if (c.visible && c.visible->width() >= 1220 / 0.9 && c.visible->height() >= 700 / 0.9) {
        EXPECT_TRUE(c.visible->contains(f.frame));
    }
}

// The window takes 0.9 of the visible frame and starts a twentieth in from its origin, so
// PanelAtTheBottom has y = 40 + 52 = 92 and height 936. A side below 1220 or 700 is raised to that
// minimum. If the visible frame itself is smaller, the minimum shrinks to it and the window fills
// that side: NarrowScreenBesideAPanel is 1100 wide from x = 100, while its height is still 0.9 ×
// 900 = 810. Without a screen the frame is the minimum at 0, 0 and the maximum is zero.
INSTANTIATE_TEST_SUITE_P(
    Table, MainWindowSizing,
    ::testing::Values(
        SizingCase{"Laptop", Rect(0, 0, 1280, 777), Rect(64, 38.85, 1220, 700), Size(1220, 700), Size(1280, 777)},
        SizingCase{"Large", Rect(0, 0, 2000, 1000), Rect(100, 50, 1800, 900), Size(1220, 700), Size(2000, 1000)},
        SizingCase{"NoScreen", std::nullopt, Rect(0, 0, 1220, 700), Size(1220, 700), Size(0, 0)},
        SizingCase{"SmallScreenIsFilled", Rect(0, 0, 1024, 600), Rect(0, 0, 1024, 600), Size(1024, 600),
                   Size(1024, 600)},
        SizingCase{"PanelAtTheBottom", Rect(0, 40, 1920, 1040), Rect(96, 92, 1728, 936), Size(1220, 700),
                   Size(1920, 1040)},
        SizingCase{"DockAtTheLeft", Rect(70, 0, 1850, 1080), Rect(162.5, 54, 1665, 972), Size(1220, 700),
                   Size(1850, 1080)},
        SizingCase{"NarrowScreenBesideAPanel", Rect(100, 30, 1100, 900), Rect(100, 75, 1100, 810),
                   Size(1100, 700), Size(1100, 900)}),
    [](const auto& info) { return std::string(info.param.name); });

// The test screen is 1920 × 1080 with nothing on it: 0.9 of it, a
// twentieth in from its lower left.
TEST_F(AppShell, TheWindowTakesTheDefaultFrameOfTheRealScreen) {
    ASSERT_NO_FATAL_FAILURE(launch());
    std::optional<Screen> screen = Screen::mainScreen();
    ASSERT_TRUE(screen.has_value());
    // The figures below hold for this visible frame alone, so on any other screen the test is
    // skipped instead of failing.
    if (screen->visibleFrame() != Rect(0, 0, 1920, 1080))
        GTEST_SKIP() << "made for the 1920 x 1080 test screen";
    Rect frame = window()->frame();
    // One pixel of slack, as a real widget sits on whole pixels.
    EXPECT_NEAR(frame.x(), 96, 1);
    EXPECT_NEAR(frame.y(), 54, 1);
    EXPECT_NEAR(frame.width(), 1728, 1);
    EXPECT_NEAR(frame.height(), 972, 1);
    EXPECT_EQ(window()->minSize(), Size(1220, 700));
    EXPECT_EQ(window()->maxSize(), Size(1920, 1080));
}

}  // namespace
