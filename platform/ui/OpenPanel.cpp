/*
 * Each showing builds a new Qt dialog from the settings stored in the panel, so setters called
 * later affect only the next one. When the dialog finishes, its handler collects the paths, works
 * out the result code and queues the completion. The panel owns the dialog through a QPointer,
 * which turns null by itself once Qt has deleted it.
 */
#include "platform/ui/OpenPanel.h"

#include <QCoreApplication>
#include <QFileDialog>

#include "platform/ui/PanelCompletion.h"
#include "platform/ui/Window.h"
#include "platform/ui/Workspace.h"

namespace platform::ui {
namespace {

OpenPanel* shown = nullptr;

// Upper-case extensions name the same types, and the disk tells them apart.
QString nameFilter(const std::vector<std::string>& types) {
    QStringList patterns;
    auto add = [&](const std::string& ext) {
        QString e = QString::fromStdString(ext).toLower();
        // "Png" yields *.png and *.PNG.
        patterns << "*." + e << "*." + e.toUpper();
    };
    for (const std::string& type : types) {
        if (type != "public.image") add(type);
        else for (const std::string& ext : Workspace::imageFileTypes()) add(ext);
    }
    // No types gives an empty string, and the caller then sets no filter.
    return patterns.isEmpty() ? QString() : "Files (" + patterns.join(' ') + ")";
}

}  // namespace

OpenPanel::OpenPanel() = default;

OpenPanel::~OpenPanel() {
    if (shown == this) shown = nullptr;
    // The finished handler uses this panel, so the dialog and its connection must go before the
    // members do.
    delete dialog_.data();
}

OpenPanel* OpenPanel::shownPanel() { return shown; }

QFileDialog* OpenPanel::dialog() const { return dialog_; }

void OpenPanel::beginSheetModalForWindow(Window* window, std::function<void(int)> completion) {
    // A dialog left from an earlier showing is dropped along with its handler, and its paths are
    // cleared so they can't pass for the new choice.
    delete dialog_.data();
    urls_.clear();
    auto* d = new QFileDialog(window, "Open");
    dialog_ = d;
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setOption(QFileDialog::ReadOnly, !canCreateDirectories_);
    // Directory mode needs files to be ruled out, and takes precedence over multiple selection.
    d->setFileMode(canChooseDirectories_ && !canChooseFiles_ ? QFileDialog::Directory
                   : allowsMultipleSelection_                ? QFileDialog::ExistingFiles
                                                             : QFileDialog::ExistingFile);
    if (QString filter = nameFilter(allowedFileTypes_); !filter.isEmpty()) d->setNameFilter(filter);
    if (!directory_.empty()) d->setDirectory(QString::fromStdString(directory_));
    // A sheet blocks just its own window; without a window the whole application is blocked.
    d->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(d, &QFileDialog::finished, d, [this, d, completion](int result) {
        if (shown == this) shown = nullptr;
        if (result == QDialog::Accepted)
            for (const QString& f : d->selectedFiles()) urls_.push_back(f.toStdString());
        // Accepting without any path counts as a cancel, so OKButton means URLs() has at least one
        // entry.
        int code = result == QDialog::Accepted && !urls_.empty() ? OKButton : CancelButton;
        // The dialog is still emitting its signal here, so it can't be deleted directly.
        d->deleteLater();
        completePanelLater(alive_, completion, code);
    });
    shown = this;
    // Returns at once; the result comes through the handler above.
    d->open();
}

void OpenPanel::close() {
    if (dialog_) dialog_->hide();
}

}  // namespace platform::ui
