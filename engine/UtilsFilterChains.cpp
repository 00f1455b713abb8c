#include "engine/Utils.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {

using platform::ImageRef;
using platform::Size;
using platform::filters::Filter;
using platform::filters::FilterContext;
using platform::filters::FilterImageRef;
using platform::filters::FilterRef;
using platform::filters::FilterValue;
using platform::filters::Vector;

namespace {

// A strength given per mille of the width, in points of this width.
float perMille(float amount, double width) { return float(double(amount) * width / 1000.0); }

// The temperature stage for a warmth, or nothing when its neutral is 0.
void addWarmth(std::vector<FilterStage>& stages, float warmth) {
    const float t = float(double(warmth) / 0.04 + 6500);
    if (t != 0) stages.push_back({"CITemperatureAndTint", true, {{"inputTargetNeutral", Vector{t, 0}}}});
}

// Clamp, then Gaussian blur, when the blur amount asks for it.
void addBlur(std::vector<FilterStage>& stages, float b, double width) {
    stages.push_back({"CIAffineClamp", true, {{"inputTransform", platform::AffineTransform::identity()}}, true});
    if (b > 0) stages.push_back({"CIGaussianBlur", true, {{"inputRadius", perMille(b, width)}}});
}

// The vortex radius in the picture's points: the one strength that does not
// follow the width. The save road scales it by the picture's width over the
// preview's, so the file is twisted as the preview was.
constexpr double kVortexRadius = 300;

// The background stages on a grid of `size` points, the vortex radius given
// in the grid's points.
std::vector<FilterStage> backgroundStages(const CoreFilterObject& f, Size size, double vortexRadius) {
    std::vector<FilterStage> stages;
    const float b = f.blurAmount.floatValue() / 5, m = f.motionBlurAmount.floatValue() / 5;
    const platform::Point c = Utils::sharedUtils().convertedPointToFrameBase(f.motionblurCenter, size);
    if (b > 0 || m > 0) addBlur(stages, b, size.width);
    if (m > 0) {
        stages.push_back({"CIZoomBlur", true, {{"inputAmount", perMille(m, size.width)}, {"inputCenter", Vector(c)}}});
        if (f.motionRadialTwist.floatValue() != 0)
            stages.push_back({"CIVortexDistortion",
                              true,
                              {{"inputCenter", Vector(c)},
                               {"inputAngle", f.motionRadialTwist.floatValue()},
                               {"inputRadius", vortexRadius}}});
    }
    const float contrast = float(double(f.contrastAmount.floatValue()) / 800 + 1);
    const float saturation = f.saturationAmount.floatValue() / 50;
    if (contrast != 1 || saturation != 1)
        stages.push_back({"CIColorControls", true, {{"inputContrast", contrast}, {"inputSaturation", saturation}}});
    const float highlights = f.highlightsAmount.floatValue() / 100;
    if (highlights != 1) stages.push_back({"CIHighlightShadowAdjust", true, {{"inputHighlightAmount", highlights}}});
    addWarmth(stages, f.warmthAmount.floatValue());
    return stages;
}

}  // namespace

std::vector<FilterStage> Utils::blurImageStages(const CoreFilterObject& f, Size size) {
    return backgroundStages(f, size, kVortexRadius);
}

std::vector<FilterStage> Utils::inFocusImageStages(const CoreFilterObject& f, Size size) {
    std::vector<FilterStage> stages;
    stages.push_back({"CIColorControls",
                      true,
                      {{"inputBrightness", f.inFocusBrightness.floatValue() / 1000},
                       {"inputSaturation", f.inFocusVividness.floatValue() / 50}}});
    // Only the radius is set and the filter is not reset: the intensity is
    // the filter's own default.
    stages.push_back({"CIUnsharpMask", false, {{"inputRadius", perMille(f.inFocusSharpness.floatValue() / 10, size.width)}}});
    addWarmth(stages, f.inFocusWarmth.floatValue());
    const float k = f.inFocusClarity.floatValue() / 10;
    if (k > 1) stages.push_back({"CIExposureAdjust", true, {{"inputEV", k / 10}}});
    return stages;
}

std::vector<FilterStage> Utils::maskImageStages(const CoreFilterObject& f, Size size) {
    std::vector<FilterStage> stages;
    const float b = f.blurAmount.floatValue() / 5;
    if (b > 0) addBlur(stages, b, size.width);
    return stages;
}

FilterImageRef Utils::filterImageThroughStages(const FilterImageRef& source, const std::vector<FilterStage>& stages,
                                               FilterRef* lastFilter) {
    FilterImageRef current = source;
    for (const FilterStage& stage : stages) {
        if (!current) break;
        FilterRef filter = Filter::filterWithName(stage.name);
        if (stage.setDefaults) filter->setDefaults();
        for (const auto& [key, value] : stage.values) filter->setValue(value, key);
        filter->setValue(stage.readsSource ? source : current, platform::filters::kCIInputImageKey);
        current = filter->outputImage();
        if (lastFilter) *lastFilter = filter;
    }
    return current;
}

namespace {

// The factor (1, 2 or 4) of the coarser grid the wide Gaussian may run on:
// one of at least 6 coarse pixels leaves nothing that the coarse grid
// cannot hold, and the bilinear way back stays well under a step.
int backgroundReduction(const CoreFilterObject& f, Size size) {
    const double sigma = perMille(f.blurAmount.floatValue() / 5, size.width);
    for (int k : {4, 2})
        if (sigma >= 6.0 * k) return k;
    return 1;
}

// The standard deviation, in coarse pixels, that the Gaussian takes on a
// grid k times coarser so that, with the k × k averaging on the way down
// (variance (k² − 1) / 12) and the bilinear way back (k² / 6 on average),
// the whole still spreads as sigma does at full size.
double coarseSigma(double sigma, int k) {
    const double rest = sigma * sigma - (k * k - 1) / 12.0 - k * k / 6.0;
    return std::sqrt(std::max(rest, 0.0)) / k;
}

bool isColourStage(const FilterStage& s) {
    return s.name == "CIColorControls" || s.name == "CIHighlightShadowAdjust" || s.name == "CITemperatureAndTint";
}

// The clamp stage on the source, edges read `inset` pixels inside when
// given.
FilterImageRef clampedSource(const FilterImageRef& source, const FilterStage& clamp, Size inset, FilterRef* lastFilter) {
    if (inset.width > 0 || inset.height > 0) return source->imageByClampingToExtent(inset);
    return Utils::filterImageThroughStages(source, {clamp}, lastFilter);
}

}  // namespace

FilterImageRef Utils::backgroundFilterImage(const FilterImageRef& source, const CoreFilterObject& f, Size size,
                                            FilterRef* lastFilter, const std::vector<FilterStage>& finishing,
                                            Size edgeInset, double vortexScale) {
    const double vortexRadius = kVortexRadius * vortexScale;
    std::vector<FilterStage> stages = backgroundStages(f, size, vortexRadius);
    if (!source) return nullptr;
    const bool clamps = !stages.empty() && stages.front().name == "CIAffineClamp";
    const int k = backgroundReduction(f, size);
    if (k == 1) {
        FilterImageRef current = clamps ? clampedSource(source, stages.front(), edgeInset, lastFilter) : source;
        stages.insert(stages.end(), finishing.begin(), finishing.end());
        return filterImageThroughStages(current, {stages.begin() + (clamps ? 1 : 0), stages.end()}, lastFilter);
    }
    // The clamp runs first, at full size (the coarse grid is averaged from
    // it), so the margins the coarse grid reads hold the picture's own edge
    // pixels rather than averages of its edge rows. On the coarse grid run
    // the Gaussian and the zoom, both
    // smooth by then, and the colour stages and the finishing ones: they act
    // pixel by pixel, and on a picture this smooth a pixel's colour and its
    // interpolation between grid points commute within a fraction of a
    // step. The vortex turns the picture at full size, reading the coarse
    // grid through the scale, since a twist folds the smooth picture into
    // detail the coarse grid would lose.
    FilterImageRef current = clampedSource(source, stages.front(), edgeInset, lastFilter);
    if (current) current = current->imageByAveragingBlocks(k);
    const std::vector<FilterStage> coarse = backgroundStages(f, Size(size.width / k, size.height / k), vortexRadius / k);
    const auto fullBlur = std::find_if(stages.begin(), stages.end(), [](const FilterStage& s) { return s.name == "CIGaussianBlur"; });
    std::vector<FilterStage> onCoarseGrid;
    for (const FilterStage& stage : coarse)
        if (stage.name == "CIGaussianBlur") {
            FilterStage blur = stage;
            blur.values = {{"inputRadius", coarseSigma(std::get<double>(fullBlur->values.front().second), k)}};
            onCoarseGrid.push_back(blur);
        } else if (stage.name == "CIZoomBlur" || isColourStage(stage)) {
            onCoarseGrid.push_back(stage);
        }
    onCoarseGrid.insert(onCoarseGrid.end(), finishing.begin(), finishing.end());
    current = filterImageThroughStages(current, onCoarseGrid, lastFilter);
    if (current) current = current->imageByApplyingTransform(platform::AffineTransform::makeScale(k, k));
    std::vector<FilterStage> fine;
    for (const FilterStage& stage : stages)
        if (stage.name == "CIVortexDistortion") fine.push_back(stage);
    return filterImageThroughStages(current, fine, lastFilter);
}

namespace {

// Runs the stages over the source's filter image and renders exactly the
// source rectangle; the last filter lets go of its inputs.
ImageRef runChain(Utils& utils, const ImageRef& image,
                  const std::function<FilterImageRef(const FilterImageRef&, FilterRef*)>& chain) {
    const FilterImageRef source = Utils::getCIImageFromNSImage(image);
    if (!source) return nullptr;
    FilterRef last;
    const FilterImageRef output = chain(source, &last);
    const Size size = source->extent().size;
    ImageRef out = output ? utils.getDrawedImage(output, size, platform::PointZero, platform::Rect(platform::PointZero, size))
                          : nullptr;
    utils.clearAllInPutParametersFromcurrentFilter(last);
    return out;
}

}  // namespace

ImageRef Utils::applyfilterOnBlurImage(const ImageRef& image, const std::optional<std::string>&,
                                       const CoreFilterObject& filterParameters) {
    if (!image) return nullptr;
    return runChain(*this, image, [&](const FilterImageRef& source, FilterRef* last) {
        return backgroundFilterImage(source, filterParameters, image->size(), last);
    });
}

ImageRef Utils::applyfilterOnInFocusImage(const ImageRef& image, const std::optional<std::string>&,
                                          const CoreFilterObject& filterParameters) {
    if (!image) return nullptr;
    return runChain(*this, image, [&](const FilterImageRef& source, FilterRef* last) {
        return filterImageThroughStages(source, inFocusImageStages(filterParameters, image->size()), last);
    });
}

ImageRef Utils::applyBlurfilterOnMaskImage(const ImageRef& image, const std::optional<std::string>&,
                                           const CoreFilterObject& filterParameters) {
    if (!image) return nullptr;
    return runChain(*this, image, [&](const FilterImageRef& source, FilterRef* last) {
        return filterImageThroughStages(source, maskImageStages(filterParameters, image->size()), last);
    });
}

ImageRef Utils::addImageToBg(const ImageRef& image, const ImageRef& withImage) {
    const FilterImageRef base = getCIImageFromNSImage(image);
    if (!base) return nullptr;
    const FilterImageRef overlay = getCIImageFromNSImage(scaleImage(withImage, image->size()));
    if (!overlay) return image;
    FilterRef filter = Filter::filterWithName("CISourceOverCompositing");
    filter->setValue(base, platform::filters::kCIInputBackgroundImageKey);
    filter->setValue(overlay, platform::filters::kCIInputImageKey);
    ImageRef out = imageFromContext_withFilter_size(FilterContext(), filter, image->size());
    clearAllInPutParametersFromcurrentFilter(filter);
    return out;
}

}  // namespace engine
