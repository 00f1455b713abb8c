/*
 * Starts the program, runs its main loop and any modal loops nested in it, and passes launch,
 * activation and termination on to the delegate. The application object outlives the Qt
 * application and owns neither delegate nor menu, so applicationMain() clears both before the
 * interface objects go. Modal runs form a stack, of which a stop reaches only the innermost.
 */
#include "platform/ui/Application.h"

#include "platform/dispatch/Dispatch.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/ui/Alert.h"
#include "platform/ui/TitleBarWindow.h"

namespace platform::ui {

namespace {

// Error Domain=<domain> Code=<code> "<description>" (<reason>), then each
// error beneath it on a line of its own.
std::string describe(const Error& error) {
    std::string text;
    // Follows the chain of underlying errors until one has none; the separator goes before the
    // second and later ones only.
    for (const Error* e = &error; e; e = e->underlyingError.get()) {
        if (!text.empty()) text += "\n  underlying: ";
        text += "Error Domain=" + e->domain + " Code=" + std::to_string(e->code) + " \"" + e->localizedDescription + "\"";
        if (!e->localizedFailureReason.empty()) text += " (" + e->localizedFailureReason + ")";
    }
    return text;
}

}  // namespace

Application& Application::sharedApplication() {
    // Made on first use and not deleted, so no destructor runs after the Qt application has gone.
    static Application* application = new Application();
    return *application;
}

void Application::setMainMenu(Menu* menu) {
    mainMenu_ = menu;
    // Collected first: changing a menu bar deletes its own pop-ups, which
    // are top-level widgets too.
    std::vector<TitleBarWindow*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<TitleBarWindow*>(w)) windows.push_back(window);
    for (TitleBarWindow* window : windows) window->setMainMenu(menu);
}

void Application::finishLaunching() {
    // Otherwise Qt would end the loop itself when the last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // The handler is connected once even if this is called again, so a change is not reported
    // twice. Starting from the present state means that only later changes count.
    if (!reportsActivation_) {
        reportsActivation_ = true;
        wasActive_ = isActive();
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [this](Qt::ApplicationState s) {
            bool active = s == Qt::ApplicationActive;
            // Qt has several states that are not active; going from inactive to hidden, for
            // example, must not resign a second time.
            if (active == wasActive_) return;
            wasActive_ = active;
            if (!delegate_) return;
            if (active)
                delegate_->applicationDidBecomeActive();
            else
                delegate_->applicationWillResignActive();
        });
    }
    if (delegate_) delegate_->applicationDidFinishLaunching();
}

int Application::run() { return QApplication::exec(); }

void Application::terminate(Object*) {
    // Without a delegate nothing can refuse, and the loop is told to quit.
    if (delegate_ && delegate_->applicationShouldTerminate() == TerminateReply::TerminateCancel) return;
    if (delegate_) delegate_->applicationWillTerminate();
    QCoreApplication::quit();
}

struct Application::ModalRun {
    QEventLoop loop;
};

int Application::runModalForWindow(Window* window) {
    if (!window) return ModalResponseStop;
    // The window may be deleted while the nested loop runs; the pointer then turns null and the
    // restoring below is skipped.
    QPointer<Window> shown = window;
    const Qt::WindowModality modality = window->windowModality();
    window->setWindowModality(Qt::ApplicationModal);
    window->makeKeyAndOrderFront();
    ModalRun run;
    modalRuns_.push_back(&run);
    const int code = run.loop.exec();
    // The entry points to a local, so it must leave the list before this method returns.
    modalRuns_.erase(std::find(modalRuns_.begin(), modalRuns_.end(), &run));
    // Changing the modality takes effect when the window is shown again.
    if (shown && shown->isVisible()) {
        shown->hide();
        shown->setWindowModality(modality);
        shown->show();
    } else if (shown) {
        shown->setWindowModality(modality);
    }
    return code;
}

void Application::stopModalWithCode(int code) {
    // The entry stays until its loop has unwound, so a second stop before then reaches the same
    // run and not the one outside it.
    if (!modalRuns_.empty()) modalRuns_.back()->loop.exit(code);
}

bool Application::presentError(const Error& error) {
    // Written before the alert, which blocks until it is answered.
    std::fprintf(stderr, "%s\n", describe(error).c_str());
    Alert alert;
    alert.alertStyle = AlertStyle::Critical;
    alert.messageText = error.localizedDescription;
    alert.informativeText = error.localizedFailureReason;
    alert.addButtonWithTitle("OK");
    alert.runModal();
    return false;
}

bool Application::isActive() const { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

// Null when no window is active, and also when the active one is not a Window, such as a message
// box.
Window* Application::keyWindow() const { return dynamic_cast<Window*>(QApplication::activeWindow()); }

bool Application::tryToPerform(std::string_view action, Object* sender) {
    if (action != "terminate:") return false;
    terminate(sender);
    return true;
}

int applicationMain(int argc, char** argv, const std::string& mainInterface) {
    // Declared first so that it is destroyed last, after the interface objects that need it.
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName("Vistrane");
    QApplication::setOrganizationName("Vistrane");
    Application& application = Application::sharedApplication();
    std::optional<TopLevelObjects> objects = InterfaceFile::load(mainInterface, &application);
    if (!objects) {
        std::fprintf(stderr, "The interface file \"%s\" is missing.\n", mainInterface.c_str());
        return 1;
    }
    application.finishLaunching();
    int code = application.run();
    // Background work still running (a decode, a render) ends while what it
    // reports to is alive.
    dispatch::finishBackgroundWork();
    // The application object lives on after the interface objects are destroyed at the end of this
    // function, so it must not keep pointers to them.
    application.setDelegate(nullptr);
    application.setMainMenu(nullptr);
    return code;
}

}  // namespace platform::ui
