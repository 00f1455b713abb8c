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
//
// The picker shares one image. When a service is chosen it tells its
// delegate, asks it for the service's delegate and hands the image to the
// service, writing the file a service needs in the program's private
// folder off the main thread; a service that cannot share the image tells
// the service's delegate.

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;

namespace platform::ui {

class View;
class SharingServicePickerDelegate;
class SharingServiceDelegate;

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
    // The image to share; the file a service needs is named after fileStem.
    SharingServicePicker(QImage image, std::string fileStem);
    ~SharingServicePicker();

    // Non-owning.
    void setDelegate(SharingServicePickerDelegate* delegate) { delegate_ = delegate; }
    SharingServicePickerDelegate* delegate() const { return delegate_; }

    // Shows the menu below the view (or at the pointer without one); the
    // choice, or none when the menu closed without one, comes back later
    // from the event loop, to the delegate and then to the completion.
    void showRelativeToView(View* view, std::function<void(const Offer* chosen)> completion = {});
    // The menu while it is shown, for whoever drives it without a user.
    QMenu* menu() const;
    // The picture it hands to the services.
    const QImage& image() const { return image_; }
    static SharingServicePicker* shownPicker();

private:
    void share(const Offer& offer);
    void failed(Service service, const std::string& error);

    QPointer<QMenu> menu_;
    std::vector<Offer> offers_;
    QImage image_;
    std::string fileStem_;
    SharingServicePickerDelegate* delegate_ = nullptr;
    SharingServiceDelegate* serviceDelegate_ = nullptr;  // the chosen service's, from the delegate
    std::shared_ptr<int> alive_ = std::make_shared<int>();
};

// Told what a service did with the items; every method may be left out.
class SharingServiceDelegate {
public:
    virtual ~SharingServiceDelegate() = default;
    // The service could not share the items; the error says why.
    virtual void sharingService(SharingServicePicker::Service, const QImage& /*didFailToShareItems*/,
                                const std::string& /*error*/) {}
};

class SharingServicePickerDelegate {
public:
    virtual ~SharingServicePickerDelegate() = default;
    // The delegate of the service about to share the items; none by default.
    virtual SharingServiceDelegate* sharingServicePicker_delegateForSharingService(SharingServicePicker&,
                                                                                   SharingServicePicker::Service) {
        return nullptr;
    }
    // The service chosen, or none when the menu closed without a choice.
    virtual void sharingServicePicker_didChooseSharingService(SharingServicePicker&,
                                                             const SharingServicePicker::Offer*) {}
};

}  // namespace platform::ui
