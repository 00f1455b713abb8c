#pragma once
// A view that hands its mouse events to a delegate: windows are dragged by
// such areas, and the text watermark editor takes its clicks this way. It
// draws nothing; no event goes on to the views behind it, and key presses
// end here.

#include "platform/ui/View.h"

namespace platform::ui {

class MouseDownView;

// Every call is optional.
class MouseDownViewDelegate {
public:
    virtual ~MouseDownViewDelegate() = default;
    virtual void mouseDown(const Event&, MouseDownView&) {}
    // A press with a click count above 1 (instead of mouseDown).
    virtual void mouseDoubbleClicked(const Event&, MouseDownView&) {}
    virtual void mouseDragged(const Event&, MouseDownView&) {}
    virtual void mouseUp(const Event&, MouseDownView&) {}
    // Only with a tracking area on the view.
    virtual void mouseExited(const Event&, MouseDownView&) {}
    virtual void scrollWheel(const Event&, MouseDownView&) {}
    virtual void rightMouseDown(const Event&) {}
};

class MouseDownView : public View {
public:
    using View::View;

    MouseDownViewDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(MouseDownViewDelegate* delegate) { delegate_ = delegate; }

    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void mouseExited(const Event& event) override;
    void scrollWheel(const Event& event) override;
    void rightMouseDown(const Event& event) override;
    void keyDown(const Event&) override {}

private:
    MouseDownViewDelegate* delegate_ = nullptr;
};

}  // namespace platform::ui
