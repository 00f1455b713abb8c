#include <cmath>

#include "engine/Utils.h"
#include "platform/ui/TextField.h"

namespace engine {

void Utils::addWatermarksLabelOnView(platform::ui::View* view, const AddWatermarkObject& w) {
    if (!view) return;
    const double Wv = view->frame().width(), Hv = view->frame().height();
    if (!(Wv > 0 && Hv > 0)) return;
    const platform::Rect& b = w.boundedRect;
    const platform::Rect frame(b.x() * Wv - 8, b.y() * Hv, b.width() * Wv - 16, b.height() * Hv);
    auto* label = platform::ui::TextField::labelWithString(w.txtStr, frame);
    label->setTextColor(w.color.withAlpha(w.alpha));
    // A size that is no number, or a name no font has, keeps the label's own font.
    const double size = std::trunc(double(w.fontSize) * Hv);
    if (std::isfinite(size) && platform::Font::exists(w.fontName))
        label->setFont(platform::Font::named(w.fontName, size));
    label->setAlignment(platform::textAlignmentFromCode(w.alignment));
    label->setAlphaValue(w.alpha);
    view->addSubview(label);
}

}  // namespace engine
