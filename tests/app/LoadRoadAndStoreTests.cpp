// The shell's quieter roads: the main window controller's own load road,
// with its windows absent (as in our interface file) and present, and the
// application delegate's object store with the way out through it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileInfo>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "controls/FileDraggingView.h"
#include "controls/LinkButton.h"
#include "controls/MouseDownView.h"
#include "platform/TemporaryDirectory.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Menu.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TitleBarWindow.h"
#include "tests/app/LoopRun.h"
#include "tests/app/ShellFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ImageFiles.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Stands in for the editing screen with a bare 10 x 10 view. It takes no photo, so the tests below
// see what the controller and the delegate do by themselves.
struct StubScreen : ViewController {
    void loadView() override { setView(new View(Rect(0, 0, 10, 10))); }
};

// Answers the application-modal alerts as they come up, one button title
// each, in order, and notes what each said ("message|informative") and its
// icon. An alert without the button asked for is noted as such too.
class AlertAnswers {
public:
    // A modal alert blocks the code that raised it but runs its own event loop, in which this
    // timer still fires. Polling every 10 ms therefore answers alerts raised deep inside the call
    // under test. The lambda holds this object's address, so the object must stay where it is
    // while it polls.
    explicit AlertAnswers(std::deque<std::string> buttons) : buttons_(std::move(buttons)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
        poll_.start(10);
    }
    // Gets one entry for each alert answered, plus one more when the wanted button was missing, so
    // comparing the whole list also catches alerts too many.
    std::vector<std::string> seen;
    std::vector<QMessageBox::Icon> icons;

private:
    void answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Another modal widget, such as a file dialog, fails the cast and is left alone until the
        // next tick.
        if (!box || !box->isVisible()) return;
        seen.push_back(box->text().toStdString() + "|" + box->informativeText().toStdString());
        icons.push_back(box->icon());
        // Once the list has run out, further alerts are answered with OK. An unexpected alert thus
        // shows up in the list of those seen instead of blocking the test.
        const std::string title = buttons_.empty() ? "OK" : buttons_.front();
        if (!buttons_.empty()) buttons_.pop_front();
        // Titles are compared exactly. The return ends the search, so the lines after the loop run
        // only when no button matched.
        for (QAbstractButton* b : box->buttons())
            if (b->text().toStdString() == title) return b->click();
        seen.push_back("no button \"" + title + "\"");
        // Some button has to be pressed even so, or the alert's loop would go on and the blocked
        // call would not return.
        box->buttons().front()->click();
    }
    std::deque<std::string> buttons_;
    QTimer poll_;
};

// Everything the shell writes for the user goes in folders of the test's own.
class PrivateHome : public ShellFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // The old values are read before they are overwritten, for TearDown to put back.
        savedHome = qgetenv("HOME"), savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", home.path().toUtf8());
        // Both variables are set before the shell starts, so paths worked out from them during
        // launch or later fall inside the temporary home.
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        // The stub takes the editing screen's registered name, and must do so before the shell
        // starts and makes its screen.
        ClassRegistry::registerClass("MainScreenViewController", [] { return std::make_unique<StubScreen>(); });
        ASSERT_NO_FATAL_FAILURE(startShell());
        Application::sharedApplication().finishLaunching();
        ASSERT_NE(controller(), nullptr);
        ASSERT_NE(window(), nullptr);
    }
    // The shell is taken down while the private folders are still in force, and only then does the
    // old environment return. The other way round, anything written during shutdown could land in
    // the real home.
    void TearDown() override {
        ShellFixture::TearDown();
        qputenv("HOME", savedHome);
        qputenv("XDG_DATA_HOME", savedDataHome);
    }
    app::MainWindowController* controller() { return delegate->mainWindowController(); }
    TitleBarWindow* window() { return controller()->windowMain(); }
    // The data folder set in SetUp followed by the application's own folder name; the delegate
    // must arrive at the same path by itself.
    QString storeFolder() const { return home.filePath("data/ST.Vistrane"); }
    // Every file and folder under the private home, the home itself left out.
    QStringList everythingWritten() const {
        // Only the top level is read, hidden entries included. That is enough to prove the home
        // empty, since anything deeper would need a folder at the top.
        QStringList found;
        QDir dir(home.path());
        for (const QFileInfo& f : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            found << f.fileName();
        return found;
    }

    // The folder and its contents are deleted when the fixture object is destroyed, which comes
    // after TearDown.
    QTemporaryDir home;
    QByteArray savedHome, savedDataHome;
};

// Writes a small PNG of the marked image, 40 x 30 unless told otherwise, and returns its path for
// loading and for comparing with what was announced.
std::string writePhoto(const std::string& name, int w = 40, int h = 30) {
    const std::string path = platform::temporaryFilePath(name);
    testing_support::writeFile(path, testing_support::imageFileBytes(testing_support::markedImage(w, h), "png"));
    return path;
}

// Hears the notifications of one name, with their objects.
struct Heard {
    // Holds each notification's object as it came, whatever its type, so its size is the number of
    // notices heard.
    std::vector<std::any> objects;
    // Declared after the list its callback fills, so it is created later and destroyed earlier.
    // The callback captures this object's address, so a Heard must not be copied or moved while it
    // listens.
    Observation observation;
    explicit Heard(const char* name)
        : observation(NotificationCenter::defaultCenter().addObserver(
              name, [this](const Notification& n) { objects.push_back(n.object); })) {}
    // Leaves out objects that are not strings. An empty result therefore does not prove silence;
    // the tests that need silence look at the objects themselves.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const std::any& o : objects)
            if (const auto* s = std::any_cast<std::string>(&o)) out.push_back(*s);
        return out;
    }
};

// An outlet by its name, what a test connects to it, and what its owner
// then holds.
struct Outlet {
    const char* name;
    Object* value;
    // A function and not a stored pointer, because the same getter is read twice, after connecting
    // and again after clearing.
    std::function<Object*()> held;
};

// Each outlet holds what is connected to it, and lets go when nothing is.
void expectOutletsHoldWhatIsConnected(Object& owner, const std::vector<Outlet>& outlets) {
    // All outlets are connected before the first is cleared. The second pass also matters to the
    // callers: they pass objects living on their own stack, which the owner must no longer hold
    // when those go out of scope.
    for (const Outlet& outlet : outlets) {
        SCOPED_TRACE(outlet.name);
        owner.setOutlet(outlet.name, outlet.value);
        EXPECT_EQ(outlet.held(), outlet.value);
    }
    for (const Outlet& outlet : outlets) {
        owner.setOutlet(outlet.name, nullptr);
        EXPECT_EQ(outlet.held(), nullptr) << outlet.name;
    }
}

// ---- The load road without its windows

class LoadRoad : public PrivateHome {};

TEST_F(LoadRoad, WithoutItsWindowsTheOperationsLeaveTheRequestToTheEditingScreen) {
    app::MainWindowController& c = *controller();
    // The interface file used here connects none of these, so the operations that follow all run
    // with null outlets.
    EXPECT_EQ(c.winLoadImage(), nullptr);
    EXPECT_EQ(c.vwContainerLoadImage(), nullptr);
    EXPECT_EQ(c.dragDropView(), nullptr);
    EXPECT_EQ(c.vwMouseDownLoadImage(), nullptr);
    EXPECT_EQ(c.btnLoadimage(), nullptr);
    EXPECT_EQ(c.windowAlertPopup(), nullptr);
    EXPECT_EQ(c.txtAlertMessage(), nullptr);
    EXPECT_EQ(c.mainBG(), nullptr);
    EXPECT_EQ(c.winTips(), nullptr);
    EXPECT_EQ(c.webViewTips(), nullptr);
    EXPECT_EQ(c.vwMouseDownTips(), nullptr);
    EXPECT_FALSE(c.isImageLoadedOnce());
    EXPECT_FALSE(c.isTipsFromNotfication());
    EXPECT_FALSE(c.isTipsDisplayed());

    // File > Open reaches the controller, which has no panel of its own to show.
    delegate->openTapped(nullptr);
    EXPECT_EQ(OpenPanel::shownPanel(), nullptr);
    // A true answer shows that the controller knows the action, even though the window it concerns
    // is absent.
    for (const char* action :
         {"btnLoadImageTapped:", "btnLoadLabelTapped:", "btnCloseOnLoadWinTapped:", "btnOkOnAlertWindowTapped:"})
        EXPECT_TRUE(c.tryToPerform(action, nullptr)) << action;
    EXPECT_EQ(OpenPanel::shownPanel(), nullptr);
    // These calls have nothing to act on. They must return quietly, leave the main window open and
    // not mark an image as loaded.
    c.setupAndShowLoadImageWindow();
    delegate->closeTapped(nullptr);
    delegate->saveTapped(nullptr);
    c.keyDown(Event{});
    EXPECT_TRUE(window()->isVisible());
    EXPECT_FALSE(c.isImageLoadedOnce());
}

// The three windows' outlets, for an interface file that has them.
TEST_F(LoadRoad, EachOutletOfTheThreeWindowsHoldsWhatIsConnectedToIt) {
    app::MainWindowController& c = *controller();
    // Everything connected here lives on the stack. The helper sets each outlet back to null
    // before this test returns.
    Window loadWindow(Rect(0, 0, 300, 200), TitledWindowMask), alertPanel(Rect(0, 0, 300, 120), TitledWindowMask),
        tips(Rect(0, 0, 300, 300), TitledWindowMask);
    View container(Rect(0, 0, 10, 10)), webView(Rect(0, 0, 10, 10));
    controls::FileDraggingView drop(Rect(0, 0, 10, 10));
    controls::MouseDownView loadArea(Rect(0, 0, 10, 10)), tipsArea(Rect(0, 0, 10, 10));
    Button button(Rect(0, 0, 10, 10), "Open");
    TextField message, background;
    expectOutletsHoldWhatIsConnected(
        c, {{"winLoadImage", &loadWindow, [&] { return c.winLoadImage(); }},
            {"vwContainerLoadImage", &container, [&] { return c.vwContainerLoadImage(); }},
            {"dragDropView", &drop, [&] { return c.dragDropView(); }},
            {"vwMouseDownLoadImage", &loadArea, [&] { return c.vwMouseDownLoadImage(); }},
            {"btnLoadimage", &button, [&] { return c.btnLoadimage(); }},
            {"windowAlertPopup", &alertPanel, [&] { return c.windowAlertPopup(); }},
            {"txtAlertMessage", &message, [&] { return c.txtAlertMessage(); }},
            {"mainBG", &background, [&] { return c.mainBG(); }},
            {"winTips", &tips, [&] { return c.winTips(); }},
            {"webViewTips", &webView, [&] { return c.webViewTips(); }},
            {"vwMouseDownTips", &tipsArea, [&] { return c.vwMouseDownTips(); }}});
}

TEST_F(LoadRoad, ASecondLoadReannouncesTheWindowAndResetsItsFrame) {
    Heard header(app::kNotificationSetupHeader), load(app::kNotificationLoadInitialImage);
    // The menus are switched off first, so that finding them enabled later can only be the work of
    // the load.
    delegate->menuFile()->setEnabled(false);
    delegate->menuHelp()->setEnabled(false);
    const Rect home = window()->frame();
    const std::string first = writePhoto("first.png"), second = writePhoto("second.png");

    // The frame is moved away before each load; without that, finding the starting frame
    // afterwards would say nothing about a reset.
    window()->setFrame(Rect(10, 10, 1300, 800), true);
    controller()->loadImageWithPath(first);
    EXPECT_TRUE(controller()->isImageLoadedOnce());
    EXPECT_EQ(header.objects.size(), 1u);
    // No events are run in between, so both notices must have been sent by the time the load
    // returns.
    EXPECT_EQ(load.paths(), std::vector<std::string>{first});
    EXPECT_EQ(window()->frame(), home);
    EXPECT_TRUE(delegate->menuFile()->isEnabled());
    EXPECT_TRUE(delegate->menuHelp()->isEnabled());

    window()->setFrame(Rect(10, 10, 1300, 800), true);
    controller()->loadImageWithPath(second);
    // The second load announces the header again and moves the frame back just as the first did;
    // nothing here is done for the first load alone.
    EXPECT_EQ(header.objects.size(), 2u);
    EXPECT_EQ(load.paths(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(window()->frame(), home);
}

// An EPS is handed on by its header: the program in it is run by the editing
// screen in the background, not here on the main thread.
TEST_F(LoadRoad, AnEpsIsHandedOnWithoutRunningItsProgram) {
    Heard load(app::kNotificationLoadInitialImage);
    const std::string bin = platform::temporaryFilePath("counting-bin");
    std::filesystem::create_directories(bin);
    const std::string runs = bin + "/runs";
    // Builds a fake gs that appends a line to the runs file and then fails. If that file exists
    // afterwards, the interpreter was started. The single quotes keep a path with spaces in one
    // piece for the shell.
    testing_support::writeFile(bin + "/gs", QByteArray("#!/bin/sh\necho run >> '") + runs.c_str() + "'\nexit 1\n");
    std::filesystem::permissions(bin + "/gs", std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front of the old PATH, so the fake is found ahead of an installed
    // interpreter. The old value is put back as soon as the load returns.
    qputenv("PATH", QByteArray::fromStdString(bin) + ":" + path);
    const std::string eps = home.filePath("drawing.eps").toStdString();
    // The program is an endless loop in PostScript, so a real interpreter would not finish it. The
    // header alone gives the size, 20 by 10.
    testing_support::writeFile(eps, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n{} loop\n");
    AlertAnswers answers({});  // were it read here, its failure would be said
    controller()->loadImageWithPath(eps);
    qputenv("PATH", path);
    EXPECT_EQ(load.paths(), std::vector<std::string>{eps});
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(runs))) << "the program ran on the main thread";
}

TEST_F(LoadRoad, AFailedLoadSaysWhyAndTheNextDropIsTakenAgain) {
    Heard load(app::kNotificationLoadInitialImage);
    const std::string damaged = platform::temporaryFilePath("damaged.png");
    // A correct PNG signature followed by text: recognised as a picture file, but impossible to
    // decode.
    testing_support::writeFile(damaged, QByteArray("\x89PNG\r\n\x1a\n not a picture"));
    const std::string strange = platform::temporaryFilePath("picture.xyz");
    // The opposite case: the bytes are a good PNG, but the extension is not one the program takes.
    QFile::copy(QString::fromStdString(writePhoto("for-strange.png")), QString::fromStdString(strange));
    {
        AlertAnswers answers({"OK", "OK"});
        // The alert blocks this call until it is answered, so the list is complete as soon as the
        // call returns. After each failure the flag stays false, which is what lets the next drop
        // in.
        controller()->photoDraggedWithPath(damaged);
        EXPECT_FALSE(controller()->isImageLoadedOnce());
        controller()->photoDraggedWithPath(strange);
        EXPECT_FALSE(controller()->isImageLoadedOnce());
        // The part after the bar begins with a space because the informative text itself does. The
        // messages are matched letter for letter, spelling included.
        EXPECT_EQ(answers.seen,
                  (std::vector<std::string>{
                      "Can't open image file| Selected file is either damaged or not supported by application.",
                      "Can't open image file| File format not suppored"}));
        EXPECT_EQ(answers.icons, (std::vector<QMessageBox::Icon>{QMessageBox::Warning, QMessageBox::Warning}));
    }
    EXPECT_TRUE(load.objects.empty());

    const std::string good = writePhoto("good.png");
    controller()->photoDraggedWithPath(good);
    EXPECT_TRUE(controller()->isImageLoadedOnce());
    // The two failed drops left nothing behind: the good photo is the first and only path
    // announced. The drop after it is ignored, so the list stays at one entry.
    EXPECT_EQ(load.paths(), std::vector<std::string>{good});
    // Once one is in, drops are the editing screen's.
    controller()->photoDraggedWithPath(writePhoto("later.png"));
    EXPECT_EQ(load.paths(), std::vector<std::string>{good});
}

// ---- The load road with a load-image window

class LoadImageWindow : public LoadRoad {
protected:
    // Builds by hand the load-image window that the interface file lacks and connects it to the
    // controller under the outlet names. This happens after launch, so each test shows the window
    // itself.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoadRoad::SetUp());
        loadWindow = std::make_unique<Window>(Rect(0, 0, 640, 400), TitledWindowMask);
        // The views are made with new and join the window's view tree; the fixture keeps plain
        // pointers to them and does not delete them.
        container = new View(Rect(0, 0, 640, 400));
        loadWindow->contentView()->addSubview(container);
        drop = new controls::FileDraggingView(Rect(20, 60, 600, 300));
        dragArea = new controls::MouseDownView(Rect(0, 370, 640, 30));
        button = new Button(Rect(270, 10, 100, 30), "Open");
        // This type keeps its state after a press, so the tests can read On while the panel is up
        // and Off once a file has been chosen.
        button->setButtonType(ButtonType::PushOnPushOff);
        button->setTarget(controller());
        button->setAction("btnLoadImageTapped:");
        // The casts give the three pointers one common type, which the braced list needs.
        for (View* v : {static_cast<View*>(drop), static_cast<View*>(dragArea), static_cast<View*>(button)})
            container->addSubview(v);
        app::MainWindowController& c = *controller();
        c.setOutlet("winLoadImage", loadWindow.get());
        c.setOutlet("vwContainerLoadImage", container);
        c.setOutlet("dragDropView", drop);
        c.setOutlet("vwMouseDownLoadImage", dragArea);
        c.setOutlet("btnLoadimage", button);
    }
    void TearDown() override {
        // A panel left open by a failed test is a sheet on the load-image window, so it is closed
        // before that window is destroyed, and the shell goes last.
        if (OpenPanel* panel = OpenPanel::shownPanel()) panel->close();
        loadWindow.reset();
        LoadRoad::TearDown();
    }
    // Chooses the file in the panel that is up.
    static void choose(const std::string& path) {
        // The assertion returns from this helper only, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE. Events are run after the accept to let the panel's answer reach
        // the controller.
        OpenPanel* panel = OpenPanel::shownPanel();
        ASSERT_NE(panel, nullptr);
        panel->dialog()->selectFile(QString::fromStdString(path));
        QMetaObject::invokeMethod(panel->dialog(), "accept");
        QApplication::processEvents();
    }

    std::unique_ptr<Window> loadWindow;
    View* container = nullptr;
    controls::FileDraggingView* drop = nullptr;
    controls::MouseDownView* dragArea = nullptr;
    Button* button = nullptr;
};

TEST_F(LoadImageWindow, ShowsCentredOnTheScreenAtItsOneSizeWithTheControllerBehindItsAreas) {
    controller()->setupAndShowLoadImageWindow();
    // Both areas report to the controller, and it is the setup call that connects them, not the
    // fixture.
    EXPECT_EQ(drop->delegate(), controller());
    EXPECT_EQ(dragArea->delegate(), controller());
    EXPECT_EQ(loadWindow->backgroundColor(), Color::clear());
    EXPECT_EQ(container->backgroundColor(), Color::clear());
    // Equal smallest and largest sizes fix the window at 700 x 450, although the fixture made it
    // 640 x 400.
    EXPECT_EQ(loadWindow->minSize(), Size(700, 450));
    EXPECT_EQ(loadWindow->maxSize(), Size(700, 450));
    EXPECT_TRUE(loadWindow->isVisible());
    std::optional<Screen> screen = Screen::mainScreen();
    ASSERT_TRUE(screen.has_value());
    if (screen->visibleFrame() != Rect(0, 0, 1920, 1080)) GTEST_SKIP() << "made for the 1920 x 1080 test screen";
    // Centred on the screen: (1920 - 700) / 2 = 610 and (1080 - 450) / 2 = 315, give or take a
    // point for rounding.
    EXPECT_NEAR(loadWindow->frame().x(), 610, 1);
    EXPECT_NEAR(loadWindow->frame().y(), 315, 1);
}

TEST_F(LoadImageWindow, ThePanelOnTheWindowLoadsTheChosenImageAndThenLeavesOpenToTheScreen) {
    Heard load(app::kNotificationLoadInitialImage);
    controller()->setupAndShowLoadImageWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(loadWindow.get()));
    const std::string photo = writePhoto("chosen.png");
    // The label does as the button does: the button's own press opens the panel.
    controller()->btnLoadLabelTapped(nullptr);
    ASSERT_NE(OpenPanel::shownPanel(), nullptr);
    // The label's action goes through the button, so the button must show as pressed for as long
    // as the panel is up.
    EXPECT_EQ(button->state(), ControlStateValueOn);
    // One image file, a new folder allowed, as a sheet on the load-image window.
    const QFileDialog* dialog = OpenPanel::shownPanel()->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly));
    // Having the window as parent and blocking just that window is what makes the dialog its
    // sheet.
    EXPECT_EQ(dialog->parentWidget(), loadWindow.get());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // The filters are joined into one string so that a pattern is found whichever filter holds it.
    // The text pattern must be absent, since only images are offered.
    const std::string filter = dialog->nameFilters().join(' ').toStdString();
    EXPECT_NE(filter.find("*.png"), std::string::npos) << filter;
    EXPECT_NE(filter.find("*.jpg"), std::string::npos) << filter;
    EXPECT_EQ(filter.find("*.txt"), std::string::npos) << filter;
    ASSERT_NO_FATAL_FAILURE(choose(photo));
    // Choosing a file releases the button, announces the path, sets the loaded flag and hides the
    // window. That flag is then what keeps File > Open from showing this panel again.
    EXPECT_EQ(button->state(), ControlStateValueOff);
    EXPECT_EQ(load.paths(), std::vector<std::string>{photo});
    EXPECT_TRUE(controller()->isImageLoadedOnce());
    EXPECT_FALSE(loadWindow->isVisible());
    // From now on File > Open is the editing screen's alone.
    delegate->openTapped(nullptr);
    EXPECT_EQ(OpenPanel::shownPanel(), nullptr);
}

TEST_F(LoadImageWindow, AFileInTheTrashIsRefusedWithCantProcess) {
    Heard load(app::kNotificationLoadInitialImage);
    // Under the data folder set in SetUp, Trash/files is where the desktop's trash keeps deleted
    // files, so the copy made here counts as trashed though it is a good picture.
    QDir().mkpath(home.filePath("data/Trash/files"));
    const std::string trashed = home.filePath("data/Trash/files/old.png").toStdString();
    QFile::copy(QString::fromStdString(writePhoto("to-trash.png")), QString::fromStdString(trashed));
    controller()->setupAndShowLoadImageWindow();
    delegate->openTapped(nullptr);
    // Polling starts while the file panel is still up; the panel is not a message box, so it is
    // passed over and the one answer is kept for the alert.
    AlertAnswers answers({"OK"});
    ASSERT_NO_FATAL_FAILURE(choose(trashed));
    // The refusal may come up only after the choice has been handled, so it is waited for. The
    // alert has no informative text, hence nothing after the bar.
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return !answers.seen.empty(); }));
    EXPECT_EQ(answers.seen, std::vector<std::string>{"Can't Process|"});
    EXPECT_TRUE(load.objects.empty());
    EXPECT_FALSE(controller()->isImageLoadedOnce());
}

TEST_F(LoadImageWindow, ItsDragAreaMovesItAndNotTheMainWindow) {
    controller()->setupAndShowLoadImageWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(loadWindow.get()));
    const Rect main = window()->frame(), start = loadWindow->frame();
    QTest::mousePress(dragArea, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(dragArea, QPoint(50, 30));  // 40 right, 20 down
    QTest::mouseRelease(dragArea, Qt::LeftButton, {}, QPoint(50, 30));
    // Qt counts y downwards while window frames count it upwards, so a drag of 40 right and 20
    // down adds 40 to x and takes 20 from y.
    EXPECT_NEAR(loadWindow->frame().x(), start.x() + 40, 1);
    EXPECT_NEAR(loadWindow->frame().y(), start.y() - 20, 1);
    // The controller also has the main window, so this makes sure the drag went to the right one.
    EXPECT_EQ(window()->frame(), main);
}

TEST_F(LoadImageWindow, TheAlertPanelsOkEndsItsModalRun) {
    Window alertPanel(Rect(0, 0, 300, 120), TitledWindowMask);
    controller()->setOutlet("windowAlertPopup", &alertPanel);
    LoopRun steps;
    // The press has to be scheduled beforehand, because runModalForWindow does not return until
    // something ends the run.
    steps.soon([&] { controller()->btnOkOnAlertWindowTapped(nullptr); });
    // Should OK not end the run, this does, with another answer.
    steps.giveUpAfter(10000, [] { Application::sharedApplication().stopModalWithCode(0); });
    EXPECT_EQ(Application::sharedApplication().runModalForWindow(&alertPanel), ModalResponseStop);
    EXPECT_FALSE(alertPanel.isVisible());
    // The Close menu item closes the load-image window, and so does its own button.
    loadWindow->makeKeyAndOrderFront();
    delegate->closeTapped(nullptr);
    EXPECT_FALSE(loadWindow->isVisible());
    loadWindow->makeKeyAndOrderFront();
    ASSERT_TRUE(loadWindow->isVisible());
    EXPECT_TRUE(controller()->tryToPerform("btnCloseOnLoadWinTapped:", nullptr));
    EXPECT_FALSE(loadWindow->isVisible());
}

// Shown as a sheet, on the main window or on the load-image window, the
// alert panel's OK ends the sheet.
TEST_F(LoadImageWindow, TheAlertPanelsOkEndsItsSheet) {
    Window alertPanel(Rect(0, 0, 300, 120), TitledWindowMask);
    controller()->setOutlet("windowAlertPopup", &alertPanel);
    loadWindow->makeKeyAndOrderFront();
    // One alert panel serves both parents in turn, so the first sheet must be fully ended before
    // the second can begin. The cast gives the main window the same pointer type as the other.
    for (Window* parent : {static_cast<Window*>(window()), loadWindow.get()}) {
        SCOPED_TRACE(parent == loadWindow.get() ? "load-image window" : "main window");
        bool ended = false;
        ASSERT_TRUE(parent->beginSheet(&alertPanel, [&](int) { ended = true; }));
        controller()->btnOkOnAlertWindowTapped(nullptr);
        // No events run after the press, so the completion handler must have been called within
        // it. That also means the captured flag is still alive when it is written.
        EXPECT_TRUE(ended);
        EXPECT_EQ(parent->attachedSheet(), nullptr);
        EXPECT_FALSE(alertPanel.isVisible());
    }
}

// ---- The delegate's object store

class ObjectStore : public PrivateHome {
protected:
    // A file where the store's folder was: the store is built, changed, and
    // cannot be written.
    void makeAChangeThatCannotBeSaved() {
        // Asking for the context builds the store and its folder. The insertion then leaves a
        // change to save, and only after that is the folder swapped for a plain file of the same
        // name, so writing the store into it must fail.
        ASSERT_NE(delegate->managedObjectContext(), nullptr);
        ASSERT_NE(delegate->managedObjectContext()->insertNewObjectForEntityForName("Setting"), nullptr);
        ASSERT_TRUE(QDir(storeFolder()).removeRecursively());
        QFile squatter(storeFolder());
        ASSERT_TRUE(squatter.open(QIODevice::WriteOnly));
    }
};

TEST_F(ObjectStore, QuittingWithNoStoreBuiltAsksNothingAndWritesNothing) {
    AlertAnswers answers({});
    // A window whose delegate is not the application's keeps its own undo steps.
    (void)window()->undoManager();
    // Quitting must not build the store merely to find that it has nothing to save.
    EXPECT_EQ(delegate->applicationShouldTerminate(), TerminateReply::TerminateNow);
    ASSERT_TRUE(drainMainQueue());
    EXPECT_TRUE(answers.seen.empty());
    // This asks whether a context exists without making one; calling managedObjectContext() here
    // would build the store and spoil the checks that follow.
    EXPECT_FALSE(delegate->hasManagedObjectContext());
    EXPECT_FALSE(QFileInfo::exists(storeFolder()));
    EXPECT_EQ(everythingWritten(), QStringList()) << everythingWritten().join(", ").toStdString();
}

TEST_F(ObjectStore, IsBuiltOnFirstUseInItsFolderAndSavedOnlyWhenChanged) {
    EXPECT_EQ(delegate->applicationDocumentsDirectory(), storeFolder().toStdString());
    // The model can be read before the context exists; the check two lines on shows that reading
    // it does not build one.
    ASSERT_NE(delegate->managedObjectModel(), nullptr);
    EXPECT_EQ(delegate->managedObjectModel()->name(), "Vistrane");
    EXPECT_FALSE(delegate->hasManagedObjectContext());

    // The undo steps of a window the delegate looks after are the store's.
    Window window(Rect(0, 0, 200, 100), TitledWindowMask);
    window.setDelegate(delegate);
    // Asking for the window's undo manager goes through its delegate and builds the store, so this
    // line is the first use the test is named for.
    UndoManager& steps = window.undoManager();
    ASSERT_TRUE(delegate->hasManagedObjectContext());
    // The addresses are compared, because the window must share the store's own undo manager and
    // not hold an equal one.
    EXPECT_EQ(&steps, &delegate->managedObjectContext()->undoManager());
    EXPECT_TRUE(QFileInfo(storeFolder()).isDir());
    const QString storeFile = storeFolder() + "/Vistrane.storedata";

    // By now the folder exists but nothing has changed, so a save must leave the store file
    // unmade.
    EXPECT_TRUE(delegate->tryToPerform("saveAction:", nullptr));
    EXPECT_FALSE(QFileInfo::exists(storeFile)) << "nothing changed, nothing written";

    platform::store::ManagedObject* setting = delegate->managedObjectContext()->insertNewObjectForEntityForName("Setting");
    ASSERT_NE(setting, nullptr);
    setting->values["name"] = "last folder";
    // The ampersand has a meaning of its own in XML, so it comes back intact only if the store
    // escapes it when writing and restores it when reading.
    setting->values["value"] = "/home/someone/Pictures & more";
    // An unknown entity name gives null and adds no object, which the count of one stored object
    // confirms below.
    EXPECT_EQ(delegate->managedObjectContext()->insertNewObjectForEntityForName("NoSuchEntity"), nullptr);
    EXPECT_TRUE(delegate->managedObjectContext()->hasChanges());
    delegate->saveAction(nullptr);
    ASSERT_TRUE(QFileInfo::exists(storeFile));
    EXPECT_FALSE(delegate->managedObjectContext()->hasChanges());
    window.setDelegate(nullptr);

    // What was saved is read back by a store built afresh on the file.
    platform::store::PersistentStoreCoordinator again(delegate->managedObjectModel());
    Error error;
    ASSERT_TRUE(again.addPersistentStore(platform::store::XMLStoreType, storeFile.toStdString(), &error))
        << error.localizedDescription;
    ASSERT_EQ(again.storedObjects().size(), 1u);
    // Compares the objects by value: the one read back is a different object with the same
    // contents.
    EXPECT_EQ(again.storedObjects().front(), *setting);
    EXPECT_EQ(delegate->applicationShouldTerminate(), TerminateReply::TerminateNow);
}

TEST_F(ObjectStore, AFileWhereItsFolderShouldBeIsReported) {
    // The parent folder has to exist, or the file that takes the store's place could not be
    // created.
    QDir().mkpath(home.filePath("data"));
    QFile squatter(storeFolder());
    ASSERT_TRUE(squatter.open(QIODevice::WriteOnly));
    squatter.close();
    AlertAnswers answers({"OK"});
    // The error is also written to stderr. Capturing it lets the test check the log as well as the
    // alert, and it must be ended by the matching call before more output is wanted.
    testing::internal::CaptureStderr();
    delegate->saveAction(nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answers.seen, std::vector<std::string>{"Failed to initialize the application's saved data|Expected a "
                                                     "folder to store application data, found a file (" +
                                                     storeFolder().toStdString() + ")."});
    EXPECT_NE(log.find("Error Domain=YOUR_ERROR_DOMAIN Code=9999 \"Failed to initialize the application's saved "
                       "data\" (Expected a folder"),
              std::string::npos)
        << log;
    // This error has no cause beneath it, unlike the one for a damaged store file in the next
    // test.
    EXPECT_EQ(log.find("underlying"), std::string::npos) << log;
    EXPECT_FALSE(delegate->hasManagedObjectContext());
    // With no context there is nothing to save, so the failure does not stand in the way of
    // quitting.
    EXPECT_EQ(delegate->applicationShouldTerminate(), TerminateReply::TerminateNow);
}

TEST_F(ObjectStore, AStoreFileThatIsNotOneIsReportedWithTheGeneralReason) {
    // The folder is in order this time, so the folder check passes and the failure comes from
    // reading the file: well-formed XML with the wrong root element.
    QDir().mkpath(storeFolder());
    QFile damaged(storeFolder() + "/Vistrane.storedata");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<notastore/>");
    damaged.close();
    AlertAnswers answers({"OK"});
    testing::internal::CaptureStderr();
    // A store that cannot be opened leaves the context null, and callers have to allow for that.
    EXPECT_EQ(delegate->managedObjectContext(), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answers.seen, std::vector<std::string>{"Failed to initialize the application's saved data|There was "
                                                     "an error creating or loading the application's saved data."});
    // The report carries the store's own error beneath it.
    EXPECT_NE(log.find("Error Domain=YOUR_ERROR_DOMAIN Code=9999 \"Failed to initialize the application's saved "
                       "data\" (There was an error"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("underlying: Error Domain=NSCocoaErrorDomain Code=259 \"The store is damaged.\""),
              std::string::npos)
        << log;
}

// A change that can be saved is saved on the way out, with no question.
TEST_F(ObjectStore, QuittingSavesAChangeAndAsksNothing) {
    // No answers are planned, yet a question would not block the test: it would be answered with
    // OK and show up in the list checked below.
    AlertAnswers answers({});
    ASSERT_NE(delegate->managedObjectContext(), nullptr);
    platform::store::ManagedObject* setting = delegate->managedObjectContext()->insertNewObjectForEntityForName("Setting");
    ASSERT_NE(setting, nullptr);
    setting->values["name"] = "kept";
    // Asking to terminate does the saving itself, so the file must be there and the changes
    // cleared as soon as the reply comes back.
    EXPECT_EQ(delegate->applicationShouldTerminate(), TerminateReply::TerminateNow);
    EXPECT_TRUE(answers.seen.empty());
    EXPECT_FALSE(delegate->managedObjectContext()->hasChanges());
    EXPECT_TRUE(QFileInfo::exists(storeFolder() + "/Vistrane.storedata"));
}

// One row of the parameterised test: the button pressed at the question, and the reply the
// delegate must then give.
struct QuitAnswer {
    const char* button;
    TerminateReply reply;
};

// GoogleTest finds this by the argument's namespace and prints the button title in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const QuitAnswer& answer, std::ostream* os) { *os << answer.button; }

// Joins the store's fixture with a parameter, so each answer runs against a fresh shell and a
// fresh private home.
class FailedSaveOnQuit : public ObjectStore, public ::testing::WithParamInterface<QuitAnswer> {};

// The store cannot be written: the failure is shown, then the question
// whether to quit anyway.
TEST_P(FailedSaveOnQuit, AsksWhetherToQuitAnyway) {
    ASSERT_NO_FATAL_FAILURE(makeAChangeThatCannotBeSaved());

    // Two alerts come in a fixed order. OK dismisses the report of the failed save, and the
    // parameter's button then answers the question.
    AlertAnswers answers({"OK", GetParam().button});
    EXPECT_EQ(delegate->applicationShouldTerminate(), GetParam().reply);
    ASSERT_EQ(answers.seen.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text. The reason after the bar is left open because it is not fixed here.
    EXPECT_EQ(answers.seen[0].rfind("The store could not be saved.|", 0), 0u) << answers.seen[0];
    EXPECT_EQ(answers.seen[1], "Could not save changes while quitting. Quit anyway?|Quitting now will lose any "
                               "changes you have made since the last successful save");
}

INSTANTIATE_TEST_SUITE_P(Answers, FailedSaveOnQuit,
                         ::testing::Values(QuitAnswer{"Quit anyway", TerminateReply::TerminateNow},
                                           QuitAnswer{"Cancel", TerminateReply::TerminateCancel}),
                         [](const auto& info) {
                             // Test names may hold letters and digits but no spaces, so the title
                             // "Quit anyway" cannot serve as it stands, and a name is picked from
                             // the reply.
                             return std::string(info.param.reply == TerminateReply::TerminateNow ? "QuitAnyway"
                                                                                                 : "Cancel");
                         });

// Choosing "Quit anyway" from the menu's Quit ends the program.
TEST_F(ObjectStore, QuitAnywayFromTheMenuEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(makeAChangeThatCannotBeSaved());
    AlertAnswers answers({"OK", "Quit anyway"});
    LoopRun run;
    // Terminate is called from inside the loop so that there is a loop to end. Both alerts run
    // nested within that call, where the answering timer goes on firing.
    run.soon([] { Application::sharedApplication().terminate(nullptr); });
    EXPECT_EQ(run.exec(), 0);
    EXPECT_EQ(answers.seen.size(), 2u);
}

// ---- Outlets nothing uses, and the notice nothing posts

TEST_F(ObjectStore, TheUnusedOutletsStayEmpty) {
    // After launch each of these outlets is still null, so code that uses one has to expect that.
    EXPECT_EQ(delegate->window(), nullptr);
    EXPECT_EQ(delegate->windowSubscription(), nullptr);
    EXPECT_EQ(delegate->btnSaveOnMenu(), nullptr);
    EXPECT_EQ(delegate->btnFaceBookLike(), nullptr);
    EXPECT_EQ(delegate->btnFaceBookShare(), nullptr);
    EXPECT_EQ(delegate->btnTwitter(), nullptr);
    EXPECT_EQ(delegate->windowMain(), nullptr);
    EXPECT_EQ(delegate->baseTrackURL(), "");
}

// For an interface file that connects them.
TEST_F(ObjectStore, TheUnusedOutletsHoldWhatIsConnectedToThem) {
    // These objects live on the stack, and the helper disconnects them all before the test
    // returns, so the delegate is not left pointing at them.
    Window plain(Rect(0, 0, 200, 100), TitledWindowMask), subscription(Rect(0, 0, 200, 100), TitledWindowMask);
    TitleBarWindow shell(Rect(0, 0, 200, 100));
    MenuItem save("Save", "saveTapped:");
    controls::CustomButton like(Rect(0, 0, 10, 10), "Like"), share(Rect(0, 0, 10, 10), "Share"),
        tweet(Rect(0, 0, 10, 10), "Tweet");
    app::AppDelegate& d = *delegate;
    expectOutletsHoldWhatIsConnected(d, {{"window", &plain, [&] { return d.window(); }},
                                         {"windowSubscription", &subscription, [&] { return d.windowSubscription(); }},
                                         {"btnSaveOnMenu", &save, [&] { return d.btnSaveOnMenu(); }},
                                         {"btnFaceBookLike", &like, [&] { return d.btnFaceBookLike(); }},
                                         {"btnFaceBookShare", &share, [&] { return d.btnFaceBookShare(); }},
                                         {"btnTwitter", &tweet, [&] { return d.btnTwitter(); }},
                                         {"windowMain", &shell, [&] { return d.windowMain(); }}});
}

// "mainWindowClose" is heard only on the network-availability road, which
// launch does not take; there the main window's notice ends the program as
// its close does, and another window's ends nothing.
TEST_F(ObjectStore, TheMainWindowsCloseNoticeIsHeardOnlyOnTheNetworkRoad) {
    // Output still in the buffer is flushed before the capture, and again before it is read, so
    // the captured text holds exactly what was printed in between.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    // A std::any gives its contents back only for the exact type put in. The main window is
    // therefore posted as a plain Window pointer, the same type the panel is posted as further
    // down.
    NotificationCenter::defaultCenter().postNotificationName(app::kNotificationMainWindowClose,
                                                             static_cast<Window*>(window()));
    // A heard notice is handled on the main queue.
    ASSERT_TRUE(drainMainQueue());
    std::fflush(stdout);
    // The line is looked for as the sign that the notice was handled. Draining the main queue
    // first makes its absence meaningful.
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("closing Window Class"), std::string::npos);
    EXPECT_TRUE(window()->isVisible());

    // From here on the delegate hears the notice, so the same post that had no effect above now
    // ends the program.
    delegate->observeNetworkAvailability();
    Window panel(Rect(0, 0, 200, 100), TitledWindowMask);
    // Written inside the loop and read after it, to show that the panel's notice left the main
    // window open.
    bool openAfterThePanel = false;
    LoopRun run;
    run.soon([&] {
        NotificationCenter::defaultCenter().postNotificationName(app::kNotificationMainWindowClose,
                                                                 static_cast<Window*>(&panel));
        // The second notice waits until the main queue has dealt with the first. Posted together,
        // the main window's notice could end the program before the panel's had been judged. The
        // lambdas hold references to locals, which outlive the loop because exec returns first.
        run.afterMainQueue([&] {
            openAfterThePanel = window()->isVisible();
            NotificationCenter::defaultCenter().postNotificationName(app::kNotificationMainWindowClose,
                                                                     static_cast<Window*>(window()));
        });
    });
    EXPECT_EQ(run.exec(), 0);
    EXPECT_TRUE(openAfterThePanel);
}

}  // namespace
