/*
 * Blends two differently adjusted copies of one picture through a mask, and runs the sliders that
 * set the adjustments. A slider action refreshes the value fields, gathers the sliders into a
 * BlendObject and passes it to the delegate, while a reset zeroes one half and passes no object.
 * Rendering works from the BlendObject it is given and not from the sliders: each half becomes a
 * list of filter stages, and the two results are then blended. Sliders and fields share one index
 * order, top half first, each half running exposure, contrast, vibrance, warmth.
 */
#include "tools/TopBottomBlendView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/FilterStage.h"
#include "engine/NSImageFilters.h"
#include "engine/Utils.h"
#include "platform/NumberText.h"
#include "platform/graphics/GraphicsContext.h"

namespace tools {

using engine::BlendObject;
using engine::FilterStage;
using platform::Image;
using platform::ImageRef;
using platform::filters::FilterImageRef;
using platform::Rect;
using platform::Size;
using platform::ui::Object;
using platform::ui::Slider;
using platform::ui::TextField;

namespace {

// The blend's own number, which the blend itself does not read.
constexpr float kBlendAlpha = 20.0f;
// Warmth shifts the target temperature in a straight line from neutral: 20 gives 6500 + 25 * 20 =
// 7000, and -20 gives 6000.
constexpr double kNeutralKelvin = 6500, kKelvinPerStep = 25;

// One part's four slider values, held to the sliders' range.
struct PartSettings {
    float exposure, contrast, vibrance, warmth;

    PartSettings(float e, float c, float v, float w)
        : exposure(held(e)), contrast(held(c)), vibrance(held(v)), warmth(held(w)) {}
    // Exact comparison with zero is enough here, and it has to test the same four values as
    // partStages, so that neutral means an empty stage list.
    bool isNeutral() const { return exposure == 0 && contrast == 0 && vibrance == 0 && warmth == 0; }

    // The finite test comes first because std::clamp would let a NaN through. An infinite value
    // also becomes 0, not the nearer limit.
    static float held(float v) {
        const float limit = float(TopBottomBlendView::kSliderLimit);
        return std::isfinite(v) ? std::clamp(v, -limit, limit) : 0.0f;
    }
};

// The order must follow the constructor's parameters: all four are floats, so a swapped pair would
// still compile.
PartSettings topPart(const BlendObject& s) {
    return {s.topExposureAmount, s.topContrastAmount, s.topVibranceAmount, s.topWarmthAmount};
}
PartSettings bottomPart(const BlendObject& s) {
    return {s.bottomExposureAmount, s.bottomContrastAmount, s.bottomVibranceAmount, s.bottomWarmthAmount};
}

// The filter stages of one part, per pixel only, so the look does not
// depend on the picture's size; neutral values add no stage.
std::vector<FilterStage> partStages(const PartSettings& p) {
    std::vector<FilterStage> stages;
    // In stops: a slider value of 50 gives 1 EV, which doubles the light, and -50 halves it.
    if (p.exposure != 0) stages.push_back({"CIExposureAdjust", true, {{"inputEV", double(p.exposure) / 50}}});
    // Centred on 1, the filter's unchanged contrast: 50 gives 1.25 and -50 gives 0.75.
    if (p.contrast != 0) stages.push_back({"CIColorControls", true, {{"inputContrast", 1 + double(p.contrast) / 200}}});
    if (p.vibrance != 0) stages.push_back({"CIVibrance", true, {{"inputAmount", double(p.vibrance) / 100}}});
    if (p.warmth != 0)
        stages.push_back({"CITemperatureAndTint",
                          true,
                          {{"inputTargetNeutral",
                            platform::filters::Vector{kNeutralKelvin + kKelvinPerStep * double(p.warmth), 0}}}});
    return stages;
}

// Returns null when the picture is missing, invalid or cannot be filtered. A neutral part returns
// the very image passed in, not a copy, so the result must not be drawn into.
ImageRef applyPart(const ImageRef& image, const PartSettings& part) {
    if (!image || !image->isValid()) return nullptr;
    if (part.isNeutral()) return image;
    const auto source = engine::Utils::getCIImageFromNSImage(image);
    if (!source) return nullptr;
    platform::filters::FilterRef last;
    const auto output = engine::Utils::filterImageThroughStages(source, partStages(part), &last);
    const Size size = source->extent().size;
    engine::Utils& utils = engine::Utils::sharedUtils();
    ImageRef out = output ? utils.getDrawedImage(output, size, platform::PointZero, Rect(platform::PointZero, size))
                          : nullptr;
    // Comes after the drawing, which still needs the filter's output, and runs even when no output
    // was made.
    utils.clearAllInPutParametersFromcurrentFilter(last);
    return out;
}

// The mask stretched over a picture of the size; the mask itself when it
// already has that size. A new image, so the caller's mask is never changed.
ImageRef fittedMask(const ImageRef& mask, Size size) {
    if (mask->size() == size) return mask;
    return Image::makeByDrawing(size, [&](platform::GraphicsContext& ctx) {
        ctx.setInterpolationQuality(platform::InterpolationQuality::High);
        // Copy replaces the destination pixels, alpha included, so the weights come from the mask
        // alone and are not composited with what was there.
        ctx.drawImage(*mask, Rect(platform::PointZero, size), {}, platform::CompositeOperation::Copy);
    });
}

void writeValue(TextField* field, const Slider* slider) {
    if (!field || !slider) return;
    // The text is rounded to a whole number, but the settings keep the slider's fraction: 12.4
    // shows as 12 and is still sent as 12.4.
    field->setStringValue(platform::formattedNumber("%.0f", slider->doubleValue()));
}

}  // namespace

TopBottomBlendView::TopBottomBlendView(const Rect& frame) : View(frame) {}

// The base class sees every outlet first. A value of another type, or null, leaves the matching
// slot null, which the rest of the class treats as a missing control.
void TopBottomBlendView::setOutlet(std::string_view name, Object* value) {
    View::setOutlet(name, value);
    for (int i = 0; i < kSettingCount; ++i) {
        if (name == kSliderOutlets[size_t(i)]) sliders_[size_t(i)] = dynamic_cast<Slider*>(value);
        if (name == kFieldOutlets[size_t(i)]) fields_[size_t(i)] = dynamic_cast<TextField*>(value);
    }
}

// Names must match exactly, including the trailing colon; one not in the table goes on to View.
bool TopBottomBlendView::tryToPerform(std::string_view action, Object* sender) {
    using Action = void (TopBottomBlendView::*)(Object*);
    static constexpr std::pair<std::string_view, Action> kActions[] = {
        {"handleSliderSettongRegion:", &TopBottomBlendView::handleSliderSettongRegion},
        {"btnResetTopTapped:", &TopBottomBlendView::btnResetTopTapped},
        {"btnResetBottomTapped:", &TopBottomBlendView::btnResetBottomTapped},
    };
    for (const auto& [name, run] : kActions)
        if (name == action) {
            (this->*run)(sender);
            return true;
        }
    return View::tryToPerform(action, sender);
}

// Gives null both for an index out of range and for an outlet not connected, so callers need a
// single test.
Slider* TopBottomBlendView::slider(int index) const {
    return index >= 0 && index < kSettingCount ? sliders_[size_t(index)].data() : nullptr;
}

TextField* TopBottomBlendView::field(int index) const {
    return index >= 0 && index < kSettingCount ? fields_[size_t(index)].data() : nullptr;
}

// The sender is ignored: moving one slider sends the values of both halves.
void TopBottomBlendView::handleSliderSettongRegion(Object*) {
    setAllTextsForSliders();
    sendSettings(createBlendObjectFromSetting());
}

// The delegate receives nullopt even if the bottom sliders are still off zero, so it cannot take
// the remaining values from this call.
void TopBottomBlendView::btnResetTopTapped(Object*) {
    resetTopSliders();
    sendSettings(std::nullopt);
}

void TopBottomBlendView::btnResetBottomTapped(Object*) {
    resetBottomSliders();
    sendSettings(std::nullopt);
}

void TopBottomBlendView::sendSettings(const std::optional<BlendObject>& settings) {
    if (delegate_) delegate_->blendSettingChanged(settings);
}

void TopBottomBlendView::setAllTextsForSliders() {
    for (int i = 0; i < kSettingCount; ++i) writeValue(field(i), slider(i));
}

// Handles half of the settings starting at first. The field is written after its slider is zeroed
// because its text is read back from the slider.
void TopBottomBlendView::resetSliders(int first) {
    for (int i = first; i < first + kSettingCount / 2; ++i) {
        if (Slider* s = slider(i)) s->setDoubleValue(0);
        writeValue(field(i), slider(i));
    }
}

void TopBottomBlendView::resetTopSliders() { resetSliders(0); }
void TopBottomBlendView::resetBottomSliders() { resetSliders(kSettingCount / 2); }

// A missing slider counts as 0, which is neutral. Values are passed on as they stand; PartSettings
// limits them when a picture is rendered.
BlendObject TopBottomBlendView::createBlendObjectFromSetting() const {
    auto value = [this](int i) { return slider(i) ? slider(i)->floatValue() : 0.0f; };
    BlendObject o;
    o.topExposureAmount = value(0);
    o.topContrastAmount = value(1);
    o.topVibranceAmount = value(2);
    o.topWarmthAmount = value(3);
    o.bottomExposureAmount = value(4);
    o.bottomContrastAmount = value(5);
    o.bottomVibranceAmount = value(6);
    o.bottomWarmthAmount = value(7);
    return o;
}

FilterImageRef TopBottomBlendView::getCIImageFromNSImage(const ImageRef& image) {
    return engine::Utils::getCIImageFromNSImage(image);
}

void TopBottomBlendView::initwithMask() {}

ImageRef TopBottomBlendView::getDrawedImage(const FilterImageRef&, Size, platform::Point, const Rect&) const {
    return nullptr;
}

void TopBottomBlendView::clearAllInPutParametersFromcurrentFilter(const platform::filters::FilterRef&) {}

// ---- Pictures

ImageRef TopBottomBlendView::applyFilterOnTopimage(const ImageRef& image, const BlendObject& settings) {
    return applyPart(image, topPart(settings));
}

ImageRef TopBottomBlendView::applyFilterOnBottomimage(const ImageRef& image, const BlendObject& settings) {
    return applyPart(image, bottomPart(settings));
}

// Yields null just for a null image. When a later step fails, the original picture comes back
// unchanged, so a caller cannot tell a failure from neutral settings by the result.
ImageRef TopBottomBlendView::renderBlend(const ImageRef& image, const ImageRef& mask, const BlendObject& settings) {
    if (!image) return nullptr;
    // Two untouched parts blend into the picture itself, whatever the mask.
    if (topPart(settings).isNeutral() && bottomPart(settings).isNeutral()) return image;
    if (!image->isValid() || !mask || !mask->isValid()) return image;
    // Both parts start from the same original, so neither adjustment builds on the other. If one
    // half is neutral, that side is the original itself.
    const ImageRef top = applyFilterOnTopimage(image, settings);
    const ImageRef bottom = applyFilterOnBottomimage(image, settings);
    // The mask is stretched only once both parts exist, and to the picture's size, so that weights
    // and pixels line up.
    const ImageRef weights = top && bottom ? fittedMask(mask, image->size()) : nullptr;
    if (!weights) return image;
    const ImageRef blended = engine::NSImageFilters::blendWithAlphaMask(top, kBlendAlpha, bottom, weights);
    return blended ? blended : image;
}

}  // namespace tools
