/*
 * Builds a menu of sharing services, waits for it to close and runs the chosen service on the
 * picker's image. showRelativeToView() records the choice in a shared int and, once the menu
 * hides, queues a step on the event loop that tells the delegate, calls share() and then the
 * completion. share() copies the pixels at once, or writes a PNG on a background queue and returns
 * to the main queue before perform() starts the outside program. Queued steps hold a weak pointer
 * to alive_ and test it before touching the picker, which may be destroyed meanwhile.
 */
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

#include "platform/TemporaryDirectory.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/BitmapImage.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/ui/View.h"
#include "platform/ui/Workspace.h"

namespace platform::ui {
namespace {

// The picker whose menu was last shown, null once that menu hides or the picker is destroyed;
// non-owning.
SharingServicePicker* shown = nullptr;

QString mailProgram() { return QStandardPaths::findExecutable("xdg-email"); }

}  // namespace

std::vector<SharingServicePicker::Offer> SharingServicePicker::availableServices() {
    std::vector<Offer> offers = {{Service::CopyImage, "Copy Image"},
                                 {Service::OpenInDefaultApplication, "Open in Default Application"}};
    if (!mailProgram().isEmpty()) offers.push_back({Service::SendByEmail, "Send by E-mail"});
    return offers;
}

// A null image is refused for every service, even those that use the file alone. The file must
// exist as a regular file, so an empty path or a directory fails before any program is started.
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

SharingServicePicker::SharingServicePicker(QImage image, std::string fileStem)
    : image_(std::move(image)), fileStem_(std::move(fileStem)) {}

SharingServicePicker::~SharingServicePicker() {
    // Another picker may have been shown since, and its entry must stay.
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
    // Shared because the handlers run after this function has returned; -1 stands for no choice.
    auto chosen = std::make_shared<int>(-1);
    for (size_t i = 0; i < offers_.size(); ++i) {
        QAction* action = m->addAction(QString::fromStdString(offers_[i].title));
        QObject::connect(action, &QAction::triggered, m, [chosen, i] { *chosen = int(i); });
    }
    // The choice is handed on after the menu has gone, from the event loop.
    QObject::connect(m, &QMenu::aboutToHide, m, [this, m, chosen, completion] {
        if (shown == this) shown = nullptr;
        std::weak_ptr<int> alive = alive_;
        // Qt hides a menu before it emits triggered for the clicked action, so reading chosen here
        // directly would still give -1.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive, chosen, completion] {
                if (alive.expired()) return;
                const int index = *chosen;
                const Offer* offer = index >= 0 && size_t(index) < offers_.size() ? &offers_[size_t(index)] : nullptr;
                if (delegate_) delegate_->sharingServicePicker_didChooseSharingService(*this, offer);
                // The delegate may have destroyed the picker, and offer points into its offers_.
                if (alive.expired()) return;
                if (offer) share(*offer);
                if (!alive.expired() && completion) completion(offer);
            },
            Qt::QueuedConnection);
        m->deleteLater();
    });
    shown = this;
    m->popup(view ? view->mapToGlobal(QPoint(0, view->height())) : QCursor::pos());
}

void SharingServicePicker::failed(Service service, const std::string& error) {
    if (serviceDelegate_) serviceDelegate_->sharingService(service, image_, error);
}

void SharingServicePicker::share(const Offer& offer) {
    const Service service = offer.service;
    // Asked for before any check, so that failed() has someone to tell even when the image is
    // null.
    serviceDelegate_ = delegate_ ? delegate_->sharingServicePicker_delegateForSharingService(*this, service) : nullptr;
    if (image_.isNull()) return failed(service, "There is no image to share.");
    if (!needsFile(service)) {
        if (!perform(service, image_, {})) failed(service, "The image could not be copied.");
        return;
    }
    // A full-size picture takes a while to write.
    const std::string file = temporaryFilePath((fileStem_.empty() ? std::string("image") : fileStem_) + ".png");
    std::weak_ptr<int> alive = alive_;
    // QImage shares its pixels by reference count, so this copy is cheap and keeps them for the
    // worker even if the picker goes.
    const QImage image = image_;
    dispatch::globalQueue().async([this, alive, image, file, service] {
        bool written = false;
        // An empty path gives no destination, so written stays false and the failure is reported
        // on the main queue.
        if (auto destination = file.empty() ? nullptr : imageio::ImageDestination::createWithFile(file, "public.png")) {
            destination->addImage(std::make_shared<BitmapImage>(image));
            written = destination->finalize() != imageio::ImageDestination::Result::Failed;
        }
        dispatch::mainQueue().async([this, alive, image, file, service, written] {
            if (alive.expired()) return;
            if (!written)
                failed(service, "The image could not be written for the service.");
            else if (!perform(service, image, file))
                failed(service, "The service could not be started.");
        });
    });
}

}  // namespace platform::ui
