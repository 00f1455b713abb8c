#include "platform/ui/SharingServicePicker.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>

#include "platform/ui/View.h"
#include "platform/ui/Workspace.h"

namespace platform::ui {
namespace {

SharingServicePicker* shown = nullptr;

QString mailProgram() { return QStandardPaths::findExecutable("xdg-email"); }

}  // namespace

std::vector<SharingServicePicker::Offer> SharingServicePicker::availableServices() {
    std::vector<Offer> offers = {{Service::CopyImage, "Copy Image"},
                                 {Service::OpenInDefaultApplication, "Open in Default Application"}};
    if (!mailProgram().isEmpty()) offers.push_back({Service::SendByEmail, "Send by E-mail"});
    return offers;
}

bool SharingServicePicker::perform(Service service, const QImage& image, const std::string& filePath) {
    if (image.isNull()) return false;
    const bool haveFile = !filePath.empty() && QFileInfo(QString::fromStdString(filePath)).isFile();
    switch (service) {
        case Service::CopyImage: {
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (!clipboard) return false;
            clipboard->setImage(image);
            return true;
        }
        case Service::OpenInDefaultApplication: return haveFile && Workspace::openFile(filePath);
        case Service::SendByEmail: {
            const QString program = mailProgram();
            if (program.isEmpty() || !haveFile) return false;
            return QProcess::startDetached(program, {"--attach", QString::fromStdString(filePath)});
        }
    }
    return false;
}

SharingServicePicker::SharingServicePicker() = default;

SharingServicePicker::~SharingServicePicker() {
    if (shown == this) shown = nullptr;
    delete menu_.data();
}

SharingServicePicker* SharingServicePicker::shownPicker() { return shown; }

QMenu* SharingServicePicker::menu() const { return menu_; }

void SharingServicePicker::showRelativeToView(View* view, std::function<void(const Offer*)> completion) {
    delete menu_.data();
    offers_ = availableServices();
    auto* m = new QMenu(view);
    menu_ = m;
    auto chosen = std::make_shared<int>(-1);
    for (size_t i = 0; i < offers_.size(); ++i) {
        QAction* action = m->addAction(QString::fromStdString(offers_[i].title));
        QObject::connect(action, &QAction::triggered, m, [chosen, i] { *chosen = int(i); });
    }
    // The choice is handed on after the menu has gone, from the event loop.
    QObject::connect(m, &QMenu::aboutToHide, m, [this, m, chosen, completion] {
        if (shown == this) shown = nullptr;
        std::weak_ptr<int> alive = alive_;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive, chosen, completion] {
                if (alive.expired() || !completion) return;
                const int index = *chosen;
                completion(index >= 0 && size_t(index) < offers_.size() ? &offers_[size_t(index)] : nullptr);
            },
            Qt::QueuedConnection);
        m->deleteLater();
    });
    shown = this;
    m->popup(view ? view->mapToGlobal(QPoint(0, view->height())) : QCursor::pos());
}

}  // namespace platform::ui
