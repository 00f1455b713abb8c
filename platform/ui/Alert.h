#pragma once
// An alert: a message, an informative text and buttons, shown either
// application-modal (runModal) or as a sheet on a window. Results are
// AlertFirstButtonReturn for the first button added, then +1 for each next.

#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

class Window;

inline constexpr int AlertFirstButtonReturn = 1000;

enum class AlertStyle { Warning, Informational, Critical };

class Alert {
public:
    std::string messageText;
    std::string informativeText;
    AlertStyle alertStyle = AlertStyle::Warning;

    void addButtonWithTitle(const std::string& title) { buttons_.push_back(title); }
    const std::vector<std::string>& buttons() const { return buttons_; }

    // Blocks until a button is chosen; an alert without buttons gets "OK".
    int runModal() const;
    // Shows the alert over the window, modal to it only, and reports the
    // chosen button later. Without a window it runs application-modal.
    void beginSheetModalForWindow(Window* window, std::function<void(int)> completion) const;

private:
    std::vector<std::string> buttons_;
};

}  // namespace platform::ui
