#pragma once
// The application object: the main loop, the delegate with its launch,
// activation and termination calls, the main menu, and the key window.
//
// applicationMain() is the program's whole start: it makes the Qt
// application, loads the main menu's interface file (which makes and
// installs the delegate), finishes launching and runs the loop. A closed last
// window does not end the program; the delegate decides.

#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Object.h"

namespace platform::ui {

class Menu;
class Window;

enum class TerminateReply { TerminateCancel, TerminateNow };

// What runModalForWindow() returns after stopModal().
inline constexpr int ModalResponseStop = -1000;

// Optional calls from the application; it does not own its delegate.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillResignActive() {}
    virtual TerminateReply applicationShouldTerminate() { return TerminateReply::TerminateNow; }
    virtual void applicationWillTerminate() {}
};

class Application : public Object {
public:
    // Needs a QApplication.
    static Application& sharedApplication();

    ApplicationDelegate* delegate() const { return delegate_; }
    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }

    Menu* mainMenu() const { return mainMenu_; }
    // Non-owning; shown in the menu strip of every title-bar window.
    void setMainMenu(Menu* menu);

    // Tells the delegate that launching is done and starts reporting
    // activation changes.
    void finishLaunching();
    // Runs the main loop until terminate().
    int run();
    // Asks the delegate; when it agrees, tells it and ends the main loop.
    void terminate(Object* sender);

    // Shows the window application-modal and runs the loop until
    // stopModal(); answers the code it was stopped with. The window stays
    // on screen afterwards, no longer modal.
    int runModalForWindow(Window* window);
    // Ends the innermost runModalForWindow(); nothing happens when none runs.
    void stopModal() { stopModalWithCode(ModalResponseStop); }
    void stopModalWithCode(int code);
    bool isRunningModal() const { return !modalRuns_.empty(); }

    // The standard presentation of an error: an application-modal alert with
    // its description and its reason, and "OK"; the whole error, domain,
    // code and the errors beneath it, is written to standard error. Answers
    // whether the error was recovered from; nothing offers a recovery, so
    // never.
    bool presentError(const Error& error);

    bool isActive() const;
    Window* keyWindow() const;

    // "terminate:" from a menu item.
    bool tryToPerform(std::string_view action, Object* sender) override;

private:
    Application() = default;
    ApplicationDelegate* delegate_ = nullptr;
    Menu* mainMenu_ = nullptr;
    bool wasActive_ = false;
    bool reportsActivation_ = false;
    struct ModalRun;
    std::vector<ModalRun*> modalRuns_;  // innermost last
};

// Makes the Qt application, loads the main interface file (its top-level
// objects live until the loop ends), finishes launching and runs the loop.
// Returns the loop's exit code, or 1 when the interface file is missing.
int applicationMain(int argc, char** argv, const std::string& mainInterface);

}  // namespace platform::ui
