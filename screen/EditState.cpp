#include "screen/EditState.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

namespace screen {

namespace {

// Shapes come back from their views through points of another size, a
// shape laid again keeping its fractions: this close is the same place, a
// tenth of a point on a wide preview, where a point's move writes other pixels.
constexpr double kSamePlace = 1e-4;

bool near(double a, double b, double within = kSamePlace) { return std::abs(a - b) < within; }

// The applied crop is kept as it was applied and never comes back through
// a view, so any change of it is a change of the written pixels.
constexpr double kSameCrop = 1e-6;

bool samePlace(const platform::Rect& a, const platform::Rect& b, double within = kSamePlace) {
    return near(a.x(), b.x(), within) && near(a.y(), b.y(), within) && near(a.width(), b.width(), within) &&
           near(a.height(), b.height(), within);
}

bool samePlace(const std::optional<platform::Rect>& a, const std::optional<platform::Rect>& b,
               double within = kSamePlace) {
    return a && b ? samePlace(*a, *b, within) : !a && !b;
}

bool samePoint(const std::optional<platform::Point>& a, const std::optional<platform::Point>& b) {
    return a && b ? near(a->x, b->x) && near(a->y, b->y) : !a && !b;
}

// The settings the two chains, the vignette and the blend read; brush sizes,
// the vignette colour, the motion type and angle change no pixel, and the
// zoom blur's centre follows the shape or the preview.
auto drawnSettings(const engine::CoreFilterObject& c) {
    return std::tie(c.blurAmount, c.edgeblurAmount, c.vignetteAmount, c.contrastAmount, c.highlightsAmount,
                    c.saturationAmount, c.warmthAmount, c.motionBlurAmount, c.motionRadialTwist, c.inFocusBrightness,
                    c.inFocusSharpness, c.inFocusClarity, c.inFocusVividness, c.inFocusWarmth);
}

bool sameSettings(const engine::CoreFilterObject& a, const engine::CoreFilterObject& b) {
    return drawnSettings(a) == drawnSettings(b);
}

bool sameSettings(const std::optional<engine::CoreFilterObject>& a, const std::optional<engine::CoreFilterObject>& b) {
    return a && b ? sameSettings(*a, *b) : !a && !b;
}

bool sameStrokes(const tools::AKPaintSteps& a, const tools::AKPaintSteps& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && (!a[i] || !b[i] || !(*a[i] == *b[i]))) return false;
    return true;
}

bool sameOverlay(const std::optional<engine::AddOverlayObject>& a, const std::optional<engine::AddOverlayObject>& b) {
    if (!a || !b) return !a && !b;
    return a->imgName == b->imgName && a->alpha == b->alpha && a->angle == b->angle &&
           a->percentSize == b->percentSize && a->bgcolor == b->bgcolor && samePlace(a->boundedRect, b->boundedRect);
}

// A font size is a fraction of the view's height once applied, points while edited.
bool sameWatermark(const engine::AddWatermarkObject& a, const engine::AddWatermarkObject& b) {
    auto rest = [](const engine::AddWatermarkObject& w) {
        return std::tie(w.alpha, w.alignment, w.angle, w.color, w.strokeColor, w.bgColor, w.txtStr, w.fontName);
    };
    // Relative either way, so a point more of a text is a change.
    const float larger = std::max(std::abs(a.fontSize), std::abs(b.fontSize));
    const bool sameSize = std::abs(a.fontSize - b.fontSize) <= float(kSamePlace) * larger;
    return rest(a) == rest(b) && sameSize && samePlace(a.boundedRect, b.boundedRect);
}

}  // namespace

bool ModeParts::operator==(const ModeParts& b) const {
    return mode == b.mode && sameSettings(sliders, b.sliders) && sameOverlay(overlay, b.overlay) &&
           samePlace(autoRect, b.autoRect) && samePlace(blendBand, b.blendBand) && samePoint(zoomCentre, b.zoomCentre);
}

bool EditState::operator==(const EditState& b) const {
    for (size_t i = 0; i < modeSettings.size(); ++i)
        if (!sameSettings(modeSettings[i], b.modeSettings[i])) return false;
    const platform::Rect* mine[] = {&ovalRect, &hLineRectOuter, &hLineRectInner, &vLineRectOuter, &vLineRectInner};
    const platform::Rect* theirs[] = {&b.ovalRect, &b.hLineRectOuter, &b.hLineRectInner, &b.vLineRectOuter,
                                      &b.vLineRectInner};
    for (size_t i = 0; i < std::size(mine); ++i)
        if (!samePlace(*mine[i], *theirs[i])) return false;
    if (watermarks.size() != b.watermarks.size()) return false;
    for (size_t i = 0; i < watermarks.size(); ++i)
        if (!sameWatermark(watermarks[i], b.watermarks[i])) return false;
    return sameStrokes(edgeStrokes, b.edgeStrokes) && sameStrokes(customStrokes, b.customStrokes) &&
           autoFocus == b.autoFocus && samePlace(crop, b.crop, kSameCrop) && rotate == b.rotate && blend == b.blend &&
           current == b.current;
}

void EditState::takeModeFrom(const EditState& o, int32_t mode) {
    if (mode >= 0 && mode < int32_t(modeSettings.size())) modeSettings[size_t(mode)] = o.modeSettings[size_t(mode)];
    switch (mode) {
        case ToolTypeEdge:
            edgeStrokes = o.edgeStrokes;
            autoFocus = o.autoFocus;
            break;
        case ToolTypeCustom: customStrokes = o.customStrokes; break;
        case ToolTypeCircular: ovalRect = o.ovalRect; break;
        case ToolTypeHorizontal:
            hLineRectOuter = o.hLineRectOuter;
            hLineRectInner = o.hLineRectInner;
            break;
        case ToolTypeVertical:
            vLineRectOuter = o.vLineRectOuter;
            vLineRectInner = o.vLineRectInner;
            break;
        case ToolTypeBlend: blend = o.blend; break;
        default: break;
    }
}

}  // namespace screen
