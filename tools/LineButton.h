#pragma once
// The bar handle of the band tools and the blend band: a thin amber bar
// that runs no button tracking of its own and hands its presses (single
// clicks only), drags and releases to its delegate. A release also gives
// the pointer back its arrow.

#include "platform/ui/Button.h"
#include "platform/ui/Cursor.h"

namespace tools {

class LineButton;

class LineBtnDelegate {
public:
    virtual ~LineBtnDelegate() = default;
    virtual void mouseDownOnLineWithEvent(const platform::ui::Event& event, LineButton* button) = 0;
    virtual void mouseDragOnLineWithEvent(const platform::ui::Event& event, LineButton* button) = 0;
    virtual void mouseUpOnLineWithEvent(const platform::ui::Event& event, LineButton* button) = 0;
};

class LineButton : public platform::ui::Button {
public:
    explicit LineButton(const platform::Rect& frame = {});

    LineBtnDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(LineBtnDelegate* delegate) { delegate_ = delegate; }
    const platform::ui::Cursor& cursorType() const { return cursorType_; }
    void setCursorType(const platform::ui::Cursor& cursor) { cursorType_ = cursor; }

    void mouseDown(const platform::ui::Event& event) override;
    void mouseDragged(const platform::ui::Event& event) override;
    void mouseUp(const platform::ui::Event& event) override;
    void resetCursorRects() override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    LineBtnDelegate* delegate_ = nullptr;
    platform::ui::Cursor cursorType_ = platform::ui::Cursor::arrowCursor();
};

}  // namespace tools
