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

#include <algorithm>
#include <cmath>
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
#include "tests/app/LoopRun.h"
#include "tests/app/ShellFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ToolShapes.h"
#include "tools/ToolClasses.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Asks for the window's close as a window manager does (its close button,
// Alt+F4, the taskbar): a WM_DELETE_WINDOW message through the X server.
// False without an X connection.
bool closeAsTheWindowManagerDoes(QWidget* window) {
    // The native interface is null when Qt runs on a platform other than X11, so the one null
    // check on the connection covers both cases and callers can skip the test.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    auto atom = [c](const char* name) {
        // The second argument 0 makes the server create the name if it does not exist yet. The
        // reply is allocated by xcb and belongs to the caller, hence the free; a null reply gives
        // XCB_ATOM_NONE.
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
    // By the window manager protocol the message has type WM_PROTOCOLS, the first 32-bit word
    // names the request and the second carries a timestamp.
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is this program. xcb buffers requests, so without the flush the message could
    // stay unsent.
    xcb_send_event(c, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    return true;
}

// Resizes the window as the window system does when something outside the
// program sizes it (a window manager's keyboard or tiling resize,
// `xdotool windowsize`): a configure request to the X server, with no live
// resize begun or ended by the program. False without an X connection.
bool resizeAsTheWindowSystemDoes(QWidget* window, int width, int height) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    // The values must follow the order of the mask bits, width before height; the mask alone tells
    // the server what each entry means.
    const uint32_t size[] = {uint32_t(width), uint32_t(height)};
    xcb_configure_window(c, xcb_window_t(window->winId()), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(c);
    return true;
}

// Starts the whole shell with the real control, tool and screen classes and hands each test the
// main window and its editing screen. A test body runs only if every assertion in SetUp held.
class StartUp : public ShellFixture {
protected:
    void SetUp() override {
        // The classes are registered before the shell starts, so they are known by the time the
        // main window's screen is made. The dynamic_cast further down fails if some other class
        // was made in its place.
        controls::registerControlClasses();
        tools::registerToolClasses();
        screen::registerScreenClasses();
        // This state is shared by the whole process, so an image left selected by an earlier test
        // would otherwise still be there at launch.
        engine::ApplicationState::shared().setSelectedImageFile(nullptr);
        // A fatal assertion inside a helper returns from that helper alone; this wrapper makes
        // SetUp stop as well.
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
    // Writes a 400 x 300 JPEG of the marked test image and returns its path, the same string the
    // tests later compare with the screen's imageUrl.
    std::string writePhoto(const std::string& name) {
        const std::string photo = platform::temporaryFilePath(name);
        testing_support::writeFile(photo, testing_support::imageFileBytes(testing_support::markedImage(400, 300), "jpeg"));
        return photo;
    }

    // Both pointers are borrowed from the main window controller; the fixture does not delete
    // them.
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
    // Triggering the QAction takes the road of a real menu choice. The panel is looked up right
    // after, with no events run between, so opening it must not block.
    open->qtAction()->trigger();
    OpenPanel* panel = OpenPanel::shownPanel();
    ASSERT_NE(panel, nullptr);
    panel->dialog()->selectFile(QString::fromStdString(photo));
    // QFileDialog's accept is protected, so it is called by name through the meta-object system,
    // as if the dialog's own button had been pressed.
    QMetaObject::invokeMethod(panel->dialog(), "accept");
    QApplication::processEvents();
    EXPECT_EQ(editing->state().imageUrl, photo);
    EXPECT_NE(editing->outlets().imgvwAfterBokesh->image(), nullptr);
    QApplication::processEvents();
    QImage shot = window->grab().toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(testing_support::artifactPath("main-window-photo-open.png"))));

    // Quit asks about an edited photo first, as closing does; Cancel keeps it.
    // An edit: the Circular mode's kept blur.
    auto& records = editing->state().arrSavedSlidersSettingsObjects;
    // Changing one kept record is enough to count as an unsaved edit. Putting the mode's initial
    // settings back at the end of the test makes the same quit go through with TerminateNow.
    records[screen::ToolTypeCircular].blurAmount = 99;
    window->activateWindow();
    MenuItem* quit = file->submenu()->itemWithTitle("Quit Vistrane");
    ASSERT_NE(quit, nullptr);
    quit->qtAction()->trigger();
    QApplication::processEvents();
    ASSERT_NE(editing->outlets().windowSaveChanges, nullptr);
    EXPECT_TRUE(editing->outlets().windowSaveChanges->isVisible());
    // Asked again while the question is still up, the delegate must go on refusing to quit.
    EXPECT_EQ(delegate->applicationShouldTerminate(), TerminateReply::TerminateCancel);
    editing->tryToPerform("btnCancelChangesTapped:", nullptr);
    EXPECT_FALSE(editing->outlets().windowSaveChanges->isVisible());
    EXPECT_TRUE(window->isVisible());
    records[screen::ToolTypeCircular] = screen::MainScreenViewController::initialSettingsForMode(screen::ToolTypeCircular);
    EXPECT_EQ(delegate->applicationShouldTerminate(), TerminateReply::TerminateNow);
}

// A close asked by the window manager (its close button, Alt+F4, the
// taskbar) takes the close button's road: edits are asked about first,
// Cancel keeps the window, and Don't Save ends the program.
TEST_F(StartUp, TheWindowManagersCloseAsksAboutUnsavedEdits) {
    // The photo is given straight to the editing screen, without menu or panel. The resized image
    // is asserted at once, so this call must have made it by the time it returns.
    editing->updateSelectedImageToBeFilteredWithPath(writePhoto("edited.jpg"));
    ASSERT_NE(editing->state().resizedInputImage, nullptr);
    editing->state().arrSavedSlidersSettingsObjects[screen::ToolTypeCircular].blurAmount = 99;
    Window* sheet = editing->outlets().windowSaveChanges;
    ASSERT_NE(sheet, nullptr);
    if (!closeAsTheWindowManagerDoes(window)) GTEST_SKIP() << "no X server";
    // The close message travels through the X server and comes back as an event, so the sheet is
    // waited for instead of being checked straight away.
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return sheet->isVisible(); })) << "closed without a question";
    EXPECT_TRUE(window->isVisible());
    editing->tryToPerform("btnCancelChangesTapped:", nullptr);
    // Work that Cancel may have queued is run first; otherwise a close still waiting in the queue
    // would go unnoticed by the next check.
    ASSERT_TRUE(drainMainQueue());
    EXPECT_TRUE(window->isVisible());

    // The second close ends the program, so it needs a running loop to end. The close is asked for
    // inside that loop, and the answer is given once the sheet is visible.
    LoopRun run;
    run.soon([&] { closeAsTheWindowManagerDoes(window); });
    run.when([&] { return sheet->isVisible(); }, [&] { editing->tryToPerform("btnDontSaveChangesTapped:", nullptr); });
    EXPECT_EQ(run.exec(5000), 0);
    EXPECT_FALSE(window->isVisible());
}

// Sized from outside, the window keeps every shape, stroke and slider on
// the same part of the photo, and the preview keeps showing the edit.
TEST_F(StartUp, AResizeFromOutsideKeepsTheShapesStrokesAndTheRenderedPreview) {
    editing->updateSelectedImageToBeFilteredWithPath(writePhoto("outside.jpg"));
    const screen::MainScreenOutlets& o = editing->outlets();
    screen::MainScreenState& s = editing->state();
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return s.resizedInputImage != nullptr; }));
    // Quiet means no render, no mask and no mode step outstanding. It can also be true before new
    // work has begun, so the waits below pair it with a sign that the work was done.
    auto settled = [&] {
        return !editing->renderRequests().isBusy() && !editing->maskRequests().isBusy() && !editing->modeStepsPending();
    };
    using testing_support::focusBox;
    // Gives the mean absolute difference per colour channel, from 0 to 255, after scaling b to a's
    // size. For one pixel, (10, 20, 30) against (13, 20, 27) gives 6 / 3 = 2. Rows are read one by
    // one because QImage may pad them.
    auto difference = [](const QImage& a, const QImage& b) {
        const QImage x = a.convertToFormat(QImage::Format_RGB888);
        const QImage y = b.convertToFormat(QImage::Format_RGB888).scaled(x.size());
        double sum = 0;
        for (int r = 0; r < x.height(); ++r)
            for (int i = 0; i < 3 * x.width(); ++i) sum += std::abs(int(x.constScanLine(r)[i]) - int(y.constScanLine(r)[i]));
        return sum / (3.0 * x.width() * x.height());
    };
    const struct {
        int mode;
        const char* name;
    } cases[] = {{2, "oval"}, {3, "band"}, {1, "strokes"}};
    // These run on from case to case: each case takes 120 and 60 off, so after the third the
    // window is 360 narrower and 180 lower than at the start.
    int width = window->width(), height = window->height();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        editing->setupRightSettingOptionWithSelectionIndex(k.mode);
        ASSERT_TRUE(testing_support::runEventsUntil([&] { return settled(); }, 20000));
        const Size size = o.imgvwAfterBokesh->frame().size;
        if (k.mode != 1) {
            testing_support::layMovedShape(*o.touchDrawView, k.mode);
        } else {
            tools::AKPaintView* canvas = o.paintView;
            o.paintControl->setLineWidth(20);
            const int w = canvas->width(), y = canvas->height() / 2;
            // The stroke runs at mid-height from one fifth to three fifths of the canvas. On a
            // canvas 500 wide it presses at 100, moves through 105, 110 and so on to 300, and
            // releases there.
            QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(w / 5, y));
            for (int x = w / 5 + 5; x <= 3 * w / 5; x += 5) QTest::mouseMove(canvas, QPoint(x, y));
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(3 * w / 5, y));
        }
        // A grey, blurred background: plain to see on the marked photo's coloured blocks.
        o.sliderSaturation->setDoubleValue(0);
        o.sliderBlurAmount->setDoubleValue(60);
        // Setting a value in code is followed by an explicit action, as a user's drag would send.
        // Both sliders are set before it goes out.
        o.sliderBlurAmount->sendAction();
        ASSERT_TRUE(testing_support::runEventsUntil([&] { return settled() && s.maskImage; }, 20000));
        // Events run a little longer and quiet is asked for again, to catch work that starts only
        // after a first idle moment.
        testing_support::runEventsFor(100);
        ASSERT_TRUE(testing_support::runEventsUntil([&] { return settled(); }, 20000));
        const testing_support::FocusBox before = focusBox(*s.maskImage);
        ASSERT_LT(before.left, before.right);
        // Kept for comparison: a different reference after the resize is the sign that the mask
        // was made anew.
        const ImageRef oldMask = s.maskImage;
        const QImage shownBefore = o.imgvwAfterBokesh->image()->bitmap();
        // If the edit did not show here, the comparisons after the resize would prove nothing.
        ASSERT_GT(difference(shownBefore, s.resizedInputImage->bitmap()), 2) << "the edit shows";

        width -= 120;
        height -= 60;
        if (!resizeAsTheWindowSystemDoes(window, width, height)) GTEST_SKIP() << "no X server";
        ASSERT_TRUE(testing_support::runEventsUntil([&] { return window->width() == width; }));
        // Right after the resize the screen may still look settled, so a new mask is required as
        // well as quiet.
        ASSERT_TRUE(testing_support::runEventsUntil(
            [&] { return s.maskImage && s.maskImage != oldMask && settled(); }, 20000))
            << "the tools were not laid again";
        testing_support::runEventsFor(100);
        ASSERT_TRUE(testing_support::runEventsUntil([&] { return settled(); }, 20000));
        const Size resized = o.imgvwAfterBokesh->frame().size;
        ASSERT_LT(resized.width, size.width);
        const testing_support::FocusBox after = focusBox(*s.maskImage);
        // A line of 20 points covers 0.04 of a 500-point side but 0.05 of a 400-point one, so the
        // edges of a stroke shift more than those of a shape that scales with the photo.
        const double tolerance = k.mode == 1 ? 0.03 : 0.01;  // a brush keeps its width in points
        EXPECT_NEAR(after.left, before.left, tolerance);
        EXPECT_NEAR(after.top, before.top, tolerance);
        EXPECT_NEAR(after.right, before.right, tolerance);
        EXPECT_NEAR(after.bottom, before.bottom, tolerance);
        // The preview is the render of the edit at the new size, not the plain photo.
        const QImage shown = o.imgvwAfterBokesh->image()->bitmap();
        EXPECT_EQ(o.imgvwAfterBokesh->image()->size(), s.resizedInputImage->size());
        const double toPlain = difference(shown, s.resizedInputImage->bitmap());
        const double toBefore = difference(shown, shownBefore);
        EXPECT_GT(toPlain, 2);
        // The new preview must be much nearer the old edited one than the plain photo: with
        // toPlain at 12, toBefore has to stay under 6.
        EXPECT_LT(toBefore, toPlain / 2);
    }
}

}  // namespace

namespace {

// The controller's own load hands the photo to the editing screen by its notice.
TEST_F(StartUp, APhotoTheControllerLoadsOpensOnTheEditingScreen) {
    const std::string photo = writePhoto("through-the-controller.jpg");
    delegate->mainWindowController()->loadImageWithPath(photo);
    EXPECT_TRUE(delegate->mainWindowController()->isImageLoadedOnce());
    // The flag on the controller is set when the load returns, while the screen's own state is
    // waited for, since it follows from the notice.
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return editing->state().imageUrl == photo; }));
    EXPECT_NE(editing->outlets().imgvwAfterBokesh->image(), nullptr);
    // A load must leave the editing screen's top container in place as the window's title bar.
    EXPECT_EQ(window->titleBarView(), editing->outlets().vwTopContainer);
}

}  // namespace
