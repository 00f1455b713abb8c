#pragma once
// A drop target for image files dropped from a file manager. A drag is
// taken only when every file in it is an image (one in the user's trash
// too: what becomes of that is the delegate's, the editing screen refusing
// it with a message and the main window controller loading it); a drop
// hands the first image (or each, when several may be chosen) to the
// delegate and is accepted only when it delivered one. It draws nothing.

#include <string>

#include "platform/ui/View.h"

namespace controls {

using platform::Rect;
using platform::ui::DraggingInfo;
using platform::ui::DragOperation;
using platform::ui::Event;
using platform::ui::View;

class FileDraggingViewDelegate {
public:
    virtual ~FileDraggingViewDelegate() = default;
    virtual void photoDraggedWithPath(const std::string& path) = 0;
};

class FileDraggingView : public View {
public:
    explicit FileDraggingView(const Rect& frame = {});

    FileDraggingViewDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(FileDraggingViewDelegate* delegate) { delegate_ = delegate; }
    bool canChooseMultipleFiles() const { return canChooseMultipleFiles_; }
    void setCanChooseMultipleFiles(bool multiple) { canChooseMultipleFiles_ = multiple; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // An interface file may connect the outlet "delegate".
    void setOutlet(std::string_view name, platform::ui::Object* value) override;

    DragOperation draggingEntered(const DraggingInfo& info) override;
    void draggingExited() override;
    bool performDragOperation(const DraggingInfo& info) override;

private:
    FileDraggingViewDelegate* delegate_ = nullptr;
    bool canChooseMultipleFiles_ = false;
    bool highlighted_ = false;
};

}  // namespace controls
