#pragma once
// The disc-shaped drag handle of the oval, crop and auto-rectangle tools.
// It runs no button tracking of its own (it never fires an action): it
// hands its presses (single clicks only), drags and releases to its
// delegate, the overlay that made it, which tells handles apart by tag.

#include "platform/ui/Button.h"
#include "platform/ui/Cursor.h"

namespace tools {

class PointButton;

class PointBtnDelegate {
public:
    virtual ~PointBtnDelegate() = default;
    virtual void mouseDownOnPointWithEvent(const platform::ui::Event& event, PointButton* button) = 0;
    virtual void mouseDragOnPointWithEvent(const platform::ui::Event& event, PointButton* button) = 0;
    virtual void mouseUpOnPointWithEvent(const platform::ui::Event& event, PointButton* button) = 0;
};

class PointButton : public platform::ui::Button {
public:
    explicit PointButton(const platform::Rect& frame = {});

    PointBtnDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(PointBtnDelegate* delegate) { delegate_ = delegate; }
    const platform::ui::Cursor& cursorType() const { return cursorType_; }
    void setCursorType(const platform::ui::Cursor& cursor) { cursorType_ = cursor; }
    // A transparent handle draws nothing visible but still takes the pointer.
    bool isTransparent() const { return isTransparent_; }
    void setIsTransparent(bool transparent) { isTransparent_ = transparent; }
    void setTransparent(bool transparent);

    void mouseDown(const platform::ui::Event& event) override;
    void mouseDragged(const platform::ui::Event& event) override;
    void mouseUp(const platform::ui::Event& event) override;
    void resetCursorRects() override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    PointBtnDelegate* delegate_ = nullptr;
    platform::ui::Cursor cursorType_ = platform::ui::Cursor::arrowCursor();
    bool isTransparent_ = false;
};

}  // namespace tools
