// The application's modal run of a window, and observers of named values.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "platform/ui/Application.h"
#include "platform/ui/KeyValueObserving.h"
#include "platform/ui/Window.h"

using namespace platform;
using namespace platform::ui;

namespace {

Application& app() { return Application::sharedApplication(); }

// Runs the step on the loop once it is running; gives up after a while.
struct Later {
    // The timers fire only while an event loop runs, so this object is made before the blocking
    // modal call and must live through it. If the step never ends the run, the second timer stops
    // it with 99, and the test fails instead of hanging. Leaving scope destroys both timers, so
    // neither can stop a later run.
    QTimer step, giveUp;
    Later(std::function<void()> what, int ms = 20) {
        step.setSingleShot(true);
        QObject::connect(&step, &QTimer::timeout, std::move(what));
        step.start(ms);
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [] { app().stopModalWithCode(99); });
        giveUp.start(5000);
    }
};

TEST(ModalRun, ShowsTheWindowModalUntilStoppedAndAnswersTheCode) {
    Window panel(Rect(100, 100, 240, 120), TitledWindowMask);
    bool modalMeanwhile = false, runningMeanwhile = false;
    Later later([&] {
        // Noted from inside the run, because the modal state is gone once the call returns.
        modalMeanwhile = panel.isVisible() && QApplication::activeModalWidget() == &panel;
        runningMeanwhile = app().isRunningModal();
        app().stopModal();
    });
    // Stopping without a code answers the standard stop response.
    EXPECT_EQ(app().runModalForWindow(&panel), ModalResponseStop);
    EXPECT_TRUE(modalMeanwhile);
    EXPECT_TRUE(runningMeanwhile);
    EXPECT_FALSE(app().isRunningModal());
    // Still shown, no longer modal.
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.windowModality(), Qt::NonModal);
}

TEST(ModalRun, StopEndsOnlyTheInnermostRunAndDoesNothingWithoutOne) {
    app().stopModal();  // none runs: nothing to end
    Window outer(Rect(100, 100, 240, 120), TitledWindowMask), inner(Rect(150, 150, 200, 100), TitledWindowMask);
    int innerCode = 0;
    bool outerStillRunning = false;
    Later later([&] {
        // Scheduled before the inner run starts, as that call blocks until something stops it.
        // Code 7 ends the inner run alone; control then returns here, and 8 ends the outer one.
        QTimer::singleShot(10, [&] { app().stopModalWithCode(7); });
        innerCode = app().runModalForWindow(&inner);
        outerStillRunning = app().isRunningModal();
        app().stopModalWithCode(8);
    });
    EXPECT_EQ(app().runModalForWindow(&outer), 8);
    EXPECT_EQ(innerCode, 7);
    EXPECT_TRUE(outerStillRunning);
}

struct Observed : KeyValueObservable {
    void change(const std::string& key) { didChangeValueForKey(key); }
};

TEST(KeyValueObserving, TellsTheObserversOfTheChangedKeyInOrderWhileTheirTokensLive) {
    Observed object;
    std::vector<std::string> told;
    // The observation lasts as long as the returned token, so it has to be kept in a variable.
    auto a = object.addObserverForKeyPath("viewController", [&] { told.push_back("a"); });
    auto other = object.addObserverForKeyPath("window", [&] { told.push_back("other"); });
    auto b = object.addObserverForKeyPath("viewController", [&] { told.push_back("b"); });
    object.change("viewController");
    EXPECT_EQ(told, (std::vector<std::string>{"a", "b"}));
    a.reset();
    told.clear();
    object.change("viewController");
    EXPECT_EQ(told, std::vector<std::string>{"b"});
}

TEST(KeyValueObserving, AnObserverMayEndAnotherObservationWhileBeingTold) {
    Observed object;
    int second = 0;
    // Declared ahead of the first observer, whose callback resets it by reference.
    KeyValueObservable::Token b;
    auto a = object.addObserverForKeyPath("key", [&] { b.reset(); });
    b = object.addObserverForKeyPath("key", [&] { ++second; });
    object.change("key");  // b was gathered before a ran
    object.change("key");
    // The first change still reaches b, although a has just ended it; the second finds a alone, so
    // the count stays at 1.
    EXPECT_EQ(second, 1);
}

}  // namespace
