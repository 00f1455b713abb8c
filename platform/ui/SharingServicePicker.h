#pragma once
// Sharing an image through the desktop's own services: a menu of the
// services this desktop offers, shown next to a view. Each service works on
// the image's pixels or on a file holding them:
//   "Copy Image"                   the clipboard
//   "Open in Default Application"  the desktop's handler for the file
//   "Send by E-mail"               the mail composer, through xdg-email with
//                                  the file attached; offered only where
//                                  xdg-email is installed
// External programs are started with an argument vector, never a shell.

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;

namespace platform::ui {

class View;

class SharingServicePicker {
public:
    enum class Service { CopyImage, OpenInDefaultApplication, SendByEmail };
    struct Offer {
        Service service;
        std::string title;
    };

    // The services this desktop offers, in menu order.
    static std::vector<Offer> availableServices();

    // Does the service; false when it could not. The file is needed by the
    // services that hand a file on (the image is written elsewhere first).
    static bool perform(Service service, const QImage& image, const std::string& filePath);
    static bool needsFile(Service service) { return service != Service::CopyImage; }

    SharingServicePicker();
    ~SharingServicePicker();

    // Shows the menu below the view (or at the pointer without one); the
    // choice, or none when the menu closed without one, comes back later
    // from the event loop.
    void showRelativeToView(View* view, std::function<void(const Offer* chosen)> completion);
    // The menu while it is shown, for whoever drives it without a user.
    QMenu* menu() const;
    static SharingServicePicker* shownPicker();

private:
    QPointer<QMenu> menu_;
    std::vector<Offer> offers_;
    std::shared_ptr<int> alive_ = std::make_shared<int>();
};

}  // namespace platform::ui
