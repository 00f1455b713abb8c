#pragma once
// The save panel: a file chooser for a new file's name and folder, shown as
// a sheet on a window (or on its own without one), with an optional
// accessory view below its own controls. Once the panel has closed, the
// event loop hands the completion OKButton when the user confirmed a name,
// else CancelButton; the chosen path is read from the panel.
//
// A confirmed name always ends in one of the allowed file types (filename
// extensions): a name without one, or with another image type's, gets the
// first allowed type before the panel asks whether to replace an existing
// file. The accessory view stays its owner's: the panel borrows it while it
// is shown and gives it back when it closes or is deleted.

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileDialog;

namespace platform::ui {

class View;
class Window;

class SavePanel {
public:
    static constexpr int OKButton = 1;
    static constexpr int CancelButton = 0;

    SavePanel();
    ~SavePanel();

    void setTitle(const std::string& title) { title_ = title; }
    void setCanCreateDirectories(bool can) { canCreateDirectories_ = can; }
    // Allowed filename extensions, without dots; the first is the default.
    // Changing them while the panel is shown gives the typed name the new
    // default type.
    void setAllowedFileTypes(std::vector<std::string> types);
    const std::vector<std::string>& allowedFileTypes() const { return allowedFileTypes_; }
    // The name the panel starts with (no folder), given the default type's
    // extension; while the panel is shown, it replaces what was typed, as is.
    void setNameFieldStringValue(const std::string& name);
    // The folder the panel opens in (empty for the last one used); while it
    // is shown, the folder it shows.
    void setDirectory(const std::string& path);
    // Non-owning; shown below the panel's controls while the panel is up.
    void setAccessoryView(View* view) { accessory_ = view; }

    void beginSheetModalForWindow(Window* window, std::function<void(int result)> completion);
    // The confirmed file's path; empty until the user confirmed.
    const std::string& URL() const { return url_; }
    // Takes the panel off the screen.
    void close();

    // The panel while it is shown, for whoever drives it without a user.
    QFileDialog* dialog() const;
    // The panel currently shown, if any.
    static SavePanel* shownPanel();

    // The name a confirmed file gets: as typed when it ends in one of the
    // types ("jpg" and "jpeg" count as one, so do "tif" and "tiff"), else
    // with the first type.
    static std::string nameWithAllowedType(const std::string& name, const std::vector<std::string>& types);
    // The name with the extension of the type: kept when it already has
    // it, replacing another allowed or image type, appended otherwise.
    static std::string nameWithType(const std::string& name, const std::string& type,
                                    const std::vector<std::string>& otherTypes);

private:
    void giveBackAccessory();

    std::string title_ = "Save";
    bool canCreateDirectories_ = true;
    std::vector<std::string> allowedFileTypes_;
    std::string name_, directory_, url_;
    QPointer<View> accessory_;
    QPointer<QFileDialog> dialog_;
    std::shared_ptr<int> alive_ = std::make_shared<int>();
};

}  // namespace platform::ui
