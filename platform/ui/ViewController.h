#pragma once
// Manages a view loaded from an interface file on first request. The file
// connects the outlet "view"; the controller owns that view until it is
// deleted with its superview. The file's other top-level views may be put
// into the view hierarchy later: each is deleted once, by whichever of its
// superview or the controller goes first.

#include <QPointer>

#include <any>
#include <string>
#include <vector>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Object.h"
#include "platform/ui/View.h"

namespace platform::ui {

class ViewController : public Object {
public:
    explicit ViewController(std::string nibName = {});
    ~ViewController() override;

    const std::string& nibName() const { return nibName_; }
    // Loads the view (loadView, then viewDidLoad) on the first call.
    View* view();
    bool isViewLoaded() const { return viewLoaded_; }
    void setView(View* view) { view_ = view; }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    const std::any& representedObject() const { return representedObject_; }
    void setRepresentedObject(std::any object) { representedObject_ = std::move(object); }

    void setOutlet(std::string_view name, Object* value) override;

protected:
    // Loads the interface file named nibName() with the controller as owner.
    virtual void loadView();
    virtual void viewDidLoad() {}

private:
    std::string nibName_;
    std::string title_;
    std::any representedObject_;
    QPointer<View> view_;
    TopLevelObjects topLevelObjects_;
    std::vector<QPointer<View>> topLevelViews_;
    bool viewLoaded_ = false;
};

}  // namespace platform::ui
