#pragma once
// A view that blends what lies behind the window into a dark material. What
// is behind a window cannot be read here, so the material is its background
// colour: the dark, slightly clear tint it gives over a dark desktop. The
// corner radius rounds it as it does any view's background.

#include "platform/ui/View.h"

namespace platform::ui {

class VisualEffectView : public View {
public:
    explicit VisualEffectView(const Rect& frame = {}) : View(frame) { setBackgroundColor(darkMaterialColor()); }
    static constexpr Color darkMaterialColor() { return Color::gray(0.12, 0.86); }
};

}  // namespace platform::ui
