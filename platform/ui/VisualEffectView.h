#pragma once
// A view that blends what lies behind the window into a dark material. Its
// background colour is the material: the dark, slightly clear tint it gives
// over a dark desktop. Where the desktop blurs behind windows (see
// BlurBehind.h) the window asks for the blur under all its effect views, and
// a window that is not opaque lets it through; elsewhere the tint alone
// shows. The corner radius rounds it as it does any view's background.

#include "platform/ui/View.h"

namespace platform::ui {

class VisualEffectView : public View {
public:
    explicit VisualEffectView(const Rect& frame = {});
    static constexpr Color darkMaterialColor() { return Color::gray(0.12, 0.86); }

    // The rectangles of the window's shown effect views, clipped to what
    // holds them, in the window's own coordinates (top left origin).
    static std::vector<QRect> blurBehindRects(QWidget& window);

    void viewDidMoveToWindow() override;

protected:
    bool event(QEvent* event) override;

private:
    // Once the events of this turn are handled, the window asks again.
    void windowShouldAskForBlur();
};

}  // namespace platform::ui
