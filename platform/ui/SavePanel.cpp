#include "platform/ui/SavePanel.h"
#include "platform/TextCase.h"
#include "platform/ui/PanelCompletion.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLineEdit>

#include <algorithm>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/Workspace.h"

namespace platform::ui {
namespace {

SavePanel* shown = nullptr;

// The name's extension in lower case; none for a name without a dot or
// one that only starts with it.
std::string lowercaseExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : lowercase(name.substr(dot + 1));
}

// A file dialog that settles the typed name's type before it accepts, so
// its question about replacing a file is asked of the file really written.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    std::function<void()> beforeAccept;

    void accept() override {
        if (beforeAccept) beforeAccept();
        QFileDialog::accept();
    }
};

QString nameFilter(const std::vector<std::string>& types) {
    QStringList patterns;
    for (const std::string& type : types) {
        const QString e = QString::fromStdString(type).toLower();
        patterns << "*." + e << "*." + e.toUpper();
    }
    return patterns.isEmpty() ? QString() : "Images (" + patterns.join(' ') + ")";
}

// A file still selected in the list would be the dialog's answer in place of
// the typed name (the panel's first name is selected again once its folder
// has been read, even after the user has typed another), so the selection goes.
void dropListSelection(QFileDialog* d) {
    for (auto* view : d->findChildren<QAbstractItemView*>())
        if (view->selectionModel()) view->selectionModel()->clearSelection();
}

// The typed name, set as typing would: the dialog's own selectFile leaves
// the field alone while it has the focus.
void setTypedName(QFileDialog* d, const QString& name) {
    auto* field = d->findChild<QLineEdit*>("fileNameEdit");
    if (!field) return d->selectFile(name);
    field->setText(name);
    dropListSelection(d);
}

}  // namespace

SavePanel::SavePanel() = default;

SavePanel::~SavePanel() {
    if (shown == this) shown = nullptr;
    giveBackAccessory();
    delete dialog_.data();
}

SavePanel* SavePanel::shownPanel() { return shown; }

QFileDialog* SavePanel::dialog() const { return dialog_; }

std::string SavePanel::nameWithType(const std::string& name, const std::string& type,
                                    const std::vector<std::string>& otherTypes) {
    if (type.empty() || name.empty()) return name;
    const std::string ext = lowercaseExtension(name);
    if (ext == lowercase(type)) return name;
    const auto& images = Workspace::imageFileTypes();
    const bool replaceable = !ext.empty() && (std::find(images.begin(), images.end(), ext) != images.end() ||
                                              std::any_of(otherTypes.begin(), otherTypes.end(),
                                                          [&](const std::string& t) { return lowercase(t) == ext; }));
    return (replaceable ? name.substr(0, name.rfind('.')) : name) + "." + type;
}

std::string SavePanel::nameWithAllowedType(const std::string& name, const std::vector<std::string>& types) {
    if (types.empty()) return name;
    const std::string ext = lowercaseExtension(name);
    // Two spellings of one type count as that type.
    auto same = [](const std::string& a, const std::string& b) {
        auto one = [](const std::string& t) { return t == "jpg" ? std::string("jpeg") : t == "tif" ? std::string("tiff") : t; };
        return one(lowercase(a)) == one(b);
    };
    if (!ext.empty() && std::any_of(types.begin(), types.end(), [&](const std::string& t) { return same(t, ext); }))
        return name;
    return nameWithType(name, types.front(), types);
}

void SavePanel::setNameFieldStringValue(const std::string& name) {
    name_ = name;
    if (dialog_) setTypedName(dialog_, QString::fromStdString(name));
}

void SavePanel::setDirectory(const std::string& path) {
    directory_ = path;
    if (dialog_ && !path.empty()) dialog_->setDirectory(QString::fromStdString(path));
}

void SavePanel::setAllowedFileTypes(std::vector<std::string> types) {
    std::vector<std::string> before = std::move(allowedFileTypes_);
    allowedFileTypes_ = std::move(types);
    QFileDialog* d = dialog_;
    if (!d || allowedFileTypes_.empty()) return;
    // What was typed keeps its name and takes the new type.
    QString typed;
    const QStringList files = d->selectedFiles();
    if (!files.isEmpty() && !QFileInfo(files.front()).isDir()) typed = QFileInfo(files.front()).fileName();
    d->setNameFilter(nameFilter(allowedFileTypes_));
    d->setDefaultSuffix(QString::fromStdString(allowedFileTypes_.front()));
    before.insert(before.end(), allowedFileTypes_.begin(), allowedFileTypes_.end());
    if (!typed.isEmpty())
        setTypedName(d, QString::fromStdString(nameWithType(typed.toStdString(), allowedFileTypes_.front(), before)));
}

void SavePanel::beginSheetModalForWindow(Window* window, std::function<void(int)> completion) {
    giveBackAccessory();
    delete dialog_.data();
    url_.clear();
    auto* d = new SaveDialog(window, QString::fromStdString(title_));
    dialog_ = d;
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setFileMode(QFileDialog::AnyFile);
    d->setOption(QFileDialog::ReadOnly, !canCreateDirectories_);
    if (!allowedFileTypes_.empty()) {
        d->setNameFilter(nameFilter(allowedFileTypes_));
        d->setDefaultSuffix(QString::fromStdString(allowedFileTypes_.front()));
    }
    if (!directory_.empty()) d->setDirectory(QString::fromStdString(directory_));
    if (!name_.empty())
        d->selectFile(QString::fromStdString(
            allowedFileTypes_.empty() ? name_ : name_ + "." + allowedFileTypes_.front()));
    d->beforeAccept = [this, d] {
        // What the field shows is the answer.
        if (auto* field = d->findChild<QLineEdit*>("fileNameEdit"); field && !field->text().isEmpty())
            dropListSelection(d);
        const QStringList files = d->selectedFiles();
        if (files.isEmpty() || allowedFileTypes_.empty()) return;
        const QFileInfo info(files.front());
        if (info.isDir() || info.fileName().isEmpty()) return;
        const std::string fixed = nameWithAllowedType(info.fileName().toStdString(), allowedFileTypes_);
        // In the folder the typed name chose, which the field alone would lose.
        if (fixed != info.fileName().toStdString())
            setTypedName(d, info.absoluteDir().filePath(QString::fromStdString(fixed)));
    };
    if (View* accessory = accessory_) {
        if (auto* grid = qobject_cast<QGridLayout*>(d->layout())) {
            const QSize size = accessory->size();
            accessory->setFixedSize(size);
            grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
            accessory->show();
        }
    }
    d->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(d, &QFileDialog::finished, d, [this, d, completion](int result) {
        if (shown == this) shown = nullptr;
        const QStringList files = d->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty()) url_ = files.front().toStdString();
        const int code = result == QDialog::Accepted && !url_.empty() ? OKButton : CancelButton;
        giveBackAccessory();
        d->deleteLater();
        completePanelLater(alive_, completion, code);
    });
    shown = this;
    d->open();
}

void SavePanel::giveBackAccessory() {
    View* accessory = accessory_;
    if (!accessory || !dialog_ || accessory->parentWidget() != dialog_) return;
    if (QLayout* layout = dialog_->layout()) layout->removeWidget(accessory);
    accessory->hide();
    accessory->setParent(nullptr);
    accessory->setMinimumSize(0, 0);
    accessory->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void SavePanel::close() {
    if (dialog_) dialog_->hide();
}

}  // namespace platform::ui
