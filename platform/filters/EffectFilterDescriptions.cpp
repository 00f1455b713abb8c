// The effect filters by name, with their keys and defaults; the formulas
// are at their kernels in EffectKernels.cpp.

#include <utility>

#include "platform/filters/EffectKernels.h"

namespace platform::filters {
namespace {

using Build = std::function<FilterImageRef(const Filter&)>;

// Passes a null node on as a null image, so a maker that refuses its values, such as
// makeLanczosScaleNode for a scale of 0, makes the whole filter yield nothing.
FilterImageRef wrap(NodeRef node) { return node ? std::make_shared<FilterImage>(std::move(node)) : nullptr; }

// An empty default, which lists an image key without supplying a picture for it.
const FilterValue kNoImage{};

// A filter of one input image: none without it.
Build onImage(std::function<NodeRef(NodeRef, const Filter&)> make) {
    // The closure owns make and reads the filter's values when it is called, so one description
    // serves filters with different settings.
    return [make = std::move(make)](const Filter& f) -> FilterImageRef {
        FilterImageRef image = f.imageForKey(kCIInputImageKey);
        return image ? wrap(make(image->node(), f)) : nullptr;
    };
}

// A filter of the input image and a second image under `key`: none without either.
Build onTwoImages(const char* key, std::function<NodeRef(NodeRef, NodeRef, const Filter&)> make) {
    // key is kept as a bare pointer and must outlive the closure; the string literals passed below
    // do.
    return [key, make = std::move(make)](const Filter& f) -> FilterImageRef {
        FilterImageRef image = f.imageForKey(kCIInputImageKey), other = f.imageForKey(key);
        // Both images are checked before either node is read.
        return image && other ? wrap(make(image->node(), other->node(), f)) : nullptr;
    };
}

Point pointFor(const Filter& f, const char* key) {
    const Vector v = f.vectorForKey(key);
    return {v[0], v[1]};
}

// The input is the source and the background the backdrop; swapping them would change modes such
// as ColorDodge and SourceAtop.
FilterDescription blend(const char* name, BlendMode mode) {
    return {name,
            {{kCIInputImageKey, kNoImage}, {kCIInputBackgroundImageKey, kNoImage}},
            onTwoImages(kCIInputBackgroundImageKey,
                        [mode](NodeRef in, NodeRef bg, const Filter&) { return makeBlendModeNode(in, bg, mode); })};
}

}  // namespace

// Keys appear as strings both beside their defaults and in the lambdas; the compiler does not
// check that the two agree, so rename them together.
std::vector<FilterDescription> effectFilterDescriptions() {
    std::vector<FilterDescription> all = {
        {"CISepiaTone",
         {{kCIInputImageKey, kNoImage}, {"inputIntensity", 1.0}},
         onImage([](NodeRef in, const Filter& f) { return makeSepiaToneNode(in, f.numberForKey("inputIntensity")); })},
        {"CISharpenLuminance",
         {{kCIInputImageKey, kNoImage}, {"inputSharpness", 0.4}, {"inputRadius", 1.69}},
         onImage([](NodeRef in, const Filter& f) {
             return makeSharpenLuminanceNode(in, f.numberForKey("inputSharpness"), f.numberForKey("inputRadius"));
         })},
        {"CIVibrance",
         {{kCIInputImageKey, kNoImage}, {"inputAmount", 0.0}},
         onImage([](NodeRef in, const Filter& f) { return makeVibranceNode(in, f.numberForKey("inputAmount")); })},
        {"CIDisplacementDistortion",
         {{kCIInputImageKey, kNoImage}, {"inputDisplacementImage", kNoImage}, {"inputScale", 50.0}},
         onTwoImages("inputDisplacementImage",
                     [](NodeRef in, NodeRef d, const Filter& f) {
                         // At the default scale of 50, an encoded red of 1 moves the read 50 · (1
                         // − 0.5) = 25 pixels to the right, and 0.5 leaves it in place.
                         return makeDisplacementNode(in, d, f.numberForKey("inputScale"));
                     })},
        {"CIGlassDistortion",
         {{kCIInputImageKey, kNoImage},
          {"inputTexture", kNoImage},
          {"inputCenter", Vector{150, 150}},
          {"inputScale", 200.0}},
         onTwoImages("inputTexture",
                     [](NodeRef in, NodeRef t, const Filter& f) {
                         // The centre acts modulo the texture's size: with a tile 64 pixels wide,
                         // x = 150 is the same as 150 − 128 = 22.
                         return makeGlassDistortionNode(in, t, pointFor(f, "inputCenter"), f.numberForKey("inputScale"));
                     })},
        {"CIToneCurve",
         {{kCIInputImageKey, kNoImage},
          {"inputPoint0", Vector{0, 0}},
          {"inputPoint1", Vector{0.25, 0.25}},
          {"inputPoint2", Vector{0.5, 0.5}},
          {"inputPoint3", Vector{0.75, 0.75}},
          {"inputPoint4", Vector{1, 1}}},
         onImage([](NodeRef in, const Filter& f) {
             std::vector<Point> points;
             // The order of the keys settles ties: Spline sorts stably by x and lets the later
             // point win, so points 1 and 2 at (0.5, 0.2) and (0.5, 0.8) give 0.8 there.
             for (const char* key : {"inputPoint0", "inputPoint1", "inputPoint2", "inputPoint3", "inputPoint4"})
                 points.push_back(pointFor(f, key));
             // The default points lie on y = x, which the maker detects from its table and answers
             // with the input node itself.
             return makeToneCurveNode(in, points);
         })},
        {"CIEdges",
         {{kCIInputImageKey, kNoImage}, {"inputIntensity", 1.0}},
         onImage([](NodeRef in, const Filter& f) { return makeEdgesNode(in, f.numberForKey("inputIntensity")); })},
        {"CIWhitePointAdjust",
         {{kCIInputImageKey, kNoImage}, {"inputColor", Color::white()}},
         onImage([](NodeRef in, const Filter& f) { return makeWhitePointAdjustNode(in, f.colorForKey("inputColor")); })},
        {"CIMaskedVariableBlur",
         {{kCIInputImageKey, kNoImage}, {"inputMask", kNoImage}, {"inputRadius", 5.0}},
         onTwoImages("inputMask",
                     [](NodeRef in, NodeRef mask, const Filter& f) {
                         // A mask value of 0.3 gives 0.3 · 4 = 1.2, so at radius 5 the pixel mixes
                         // 80% of the σ = 1.25 level with 20% of the σ = 2.5 one.
                         return makeMaskedVariableBlurNode(in, mask, f.numberForKey("inputRadius"));
                     })},
        {"CILanczosScaleTransform",
         {{kCIInputImageKey, kNoImage}, {"inputScale", 1.0}, {"inputAspectRatio", 1.0}},
         onImage([](NodeRef in, const Filter& f) {
             // The aspect ratio affects the width alone: scale 0.5 with ratio 2 turns 1000 × 800
             // into 1000 × 400. A finite result with a side above Image::kMaxSide gives null.
             return makeLanczosScaleNode(in, f.numberForKey("inputScale"), f.numberForKey("inputAspectRatio"));
         })},
    };
    // "CIOverlayBlendMode", "CISourceOutCompositing" and "CIMultiplyCompositing"
    // are registered with the helper filters.
    const std::pair<const char*, BlendMode> modes[] = {
        {"CIMultiplyBlendMode", BlendMode::Multiply},
        {"CIScreenBlendMode", BlendMode::Screen},
        {"CIDarkenBlendMode", BlendMode::Darken},
        {"CILightenBlendMode", BlendMode::Lighten},
        {"CIColorDodgeBlendMode", BlendMode::ColorDodge},
        {"CIColorBurnBlendMode", BlendMode::ColorBurn},
        {"CIHardLightBlendMode", BlendMode::HardLight},
        {"CISoftLightBlendMode", BlendMode::SoftLight},
        {"CIDifferenceBlendMode", BlendMode::Difference},
        {"CIExclusionBlendMode", BlendMode::Exclusion},
        {"CISourceAtopCompositing", BlendMode::SourceAtop},
        {"CISourceInCompositing", BlendMode::SourceIn},
        {"CIAdditionCompositing", BlendMode::Addition},
        {"CIMinimumCompositing", BlendMode::Minimum},
        {"CIMaximumCompositing", BlendMode::Maximum},
    };
    // A mode added to the enum after Maximum would index past the table that rowBlendFor builds,
    // since its size is taken from Maximum.
    for (const auto& [name, mode] : modes) all.push_back(blend(name, mode));
    return all;
}

}  // namespace platform::filters
