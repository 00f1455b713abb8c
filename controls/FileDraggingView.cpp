/*
 * Takes image files dropped on the view and passes their paths to a delegate. The drag is judged
 * as a whole on entering, then each file is tested again by the same rule at the drop, where the
 * delegate is called.
 */
#include "controls/FileDraggingView.h"

#include <algorithm>

#include "platform/ui/Workspace.h"

namespace controls {

using namespace platform;
using namespace platform::ui;
namespace {

// An image in the trash is taken too: the delegate refuses it with a word.
bool isAcceptableImage(const std::string& path) { return Workspace::isImageFile(path); }

}  // namespace

FileDraggingView::FileDraggingView(const Rect& frame) : View(frame) {
    registerForDraggedTypes({kFilenamesPboardType});
}

void FileDraggingView::setOutlet(std::string_view name, Object* value) {
    // Other outlet names are ignored. An object of another type gives null and so clears the
    // delegate.
    if (name == "delegate") delegate_ = dynamic_cast<FileDraggingViewDelegate*>(value);
}

void FileDraggingView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

DragOperation FileDraggingView::draggingEntered(const DraggingInfo& info) {
    // The empty check is needed because all_of is true for an empty list.
    if (info.filenames.empty() || !std::all_of(info.filenames.begin(), info.filenames.end(), isAcceptableImage)) {
        setHighlighted(false);
        return DragOperation::None;
    }
    return DragOperation::Every;
}

void FileDraggingView::draggingExited() { setHighlighted(false); }

bool FileDraggingView::performDragOperation(const DraggingInfo& info) {
    bool delivered = false;
    for (const std::string& path : info.filenames) {
        if (!isAcceptableImage(path) || !delegate_) continue;
        delegate_->photoDraggedWithPath(path);
        delivered = true;
        // With three images dropped, the delegate is called once by default and three times when
        // several may be chosen.
        if (!canChooseMultipleFiles_) break;
    }
    setHighlighted(false);
    return delivered;
}

}  // namespace controls
