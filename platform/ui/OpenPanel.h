#pragma once
// The open panel: a file chooser shown as a sheet on a window (or on its
// own without one). Once the panel has closed, the event loop hands the
// completion OKButton when the user confirmed a choice, else CancelButton;
// the chosen paths are read from the panel. A panel deleted before then
// calls nothing.
//
// Allowed types are filename extensions or type identifiers; "public.image"
// stands for every image file type (Workspace::imageFileTypes()).

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileDialog;

namespace platform::ui {

class Window;

class OpenPanel {
public:
    static constexpr int OKButton = 1;
    static constexpr int CancelButton = 0;

    OpenPanel();
    ~OpenPanel();

    void setCanCreateDirectories(bool can) { canCreateDirectories_ = can; }
    void setCanChooseFiles(bool can) { canChooseFiles_ = can; }
    void setCanChooseDirectories(bool can) { canChooseDirectories_ = can; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    void setAllowedFileTypes(std::vector<std::string> types) { allowedFileTypes_ = std::move(types); }
    // The folder the panel opens in; empty for the last one used.
    void setDirectory(const std::string& path) { directory_ = path; }

    void beginSheetModalForWindow(Window* window, std::function<void(int result)> completion);
    // The chosen files, in order; empty until the user confirmed.
    const std::vector<std::string>& URLs() const { return urls_; }
    // Takes the panel off the screen.
    void close();

    // The panel while it is shown, for whoever drives it without a user.
    QFileDialog* dialog() const;
    // The panel currently shown, if any.
    static OpenPanel* shownPanel();

private:
    bool canCreateDirectories_ = false, canChooseFiles_ = true, canChooseDirectories_ = false;
    bool allowsMultipleSelection_ = false;
    std::vector<std::string> allowedFileTypes_;
    std::string directory_;
    std::vector<std::string> urls_;
    QPointer<QFileDialog> dialog_;
    std::shared_ptr<int> alive_ = std::make_shared<int>();
};

}  // namespace platform::ui
