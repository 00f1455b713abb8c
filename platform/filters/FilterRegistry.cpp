/*
 * Holds the table of built-in filters: for each name, its inputs with their defaults and a
 * function that turns a configured filter into a filter image. Building reads the inputs by key
 * and assembles nodes, leaving pixels to a later render. A missing input image, or a factory that
 * returns no node, gives a null image. The table is put together once, on first use, from the
 * entries here, then the helper filters, then the effect filters, and lookups by name search it in
 * that order.
 */
#include "platform/filters/FilterRegistry.h"

#include "platform/filters/EffectKernels.h"
#include "platform/filters/HelperKernels.h"
#include "platform/filters/Kernels.h"

namespace platform::filters {
namespace {

using Build = std::function<FilterImageRef(const Filter&)>;

// Passes a factory's null node on as a null image, as FilterImage::extent would otherwise
// dereference it.
FilterImageRef wrap(NodeRef node) { return node ? std::make_shared<FilterImage>(std::move(node)) : nullptr; }

// A filter of one input image: none without it.
Build onImage(std::function<NodeRef(NodeRef, const Filter&)> make) {
    // The returned function owns `make`, since it outlives this call inside the filter table. The
    // image is tested first, so `make` can rely on a node that is not null.
    return [make = std::move(make)](const Filter& f) -> FilterImageRef {
        FilterImageRef image = f.imageForKey(kCIInputImageKey);
        return image ? wrap(make(image->node(), f)) : nullptr;
    };
}

Point pointFor(const Filter& f, const char* key) {
    const Vector v = f.vectorForKey(key);
    return {v[0], v[1]};
}

// Image inputs have no usable default, so each build function that takes images tests them for
// null.
const FilterValue kNoImage{};

// The identity cube of dimension 2, the default of "CIColorCube".
FilterData identityCube() {
    auto cube = std::make_shared<std::vector<float>>();
    // Red varies fastest, then green, then blue, so a colour sits at entry r + 2g + 4b: entry 1 is
    // (1, 0, 0) and entry 6 is (0, 1, 1). The eight entries of four floats make 32 floats, each
    // colour mapped to itself with alpha 1.
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r) cube->insert(cube->end(), {float(r), float(g), float(b), 1.0f});
    return cube;
}

// Each entry names its keys twice, in the list of defaults and in the build function, as plain
// strings the compiler does not match up; rename them together.
std::vector<FilterDescription> makeDescriptions() {
    std::vector<FilterDescription> all{
        {"CIAffineClamp",
         {{kCIInputImageKey, kNoImage}, {"inputTransform", AffineTransform::identity()}},
         onImage([](NodeRef in, const Filter& f) {
             const AffineTransform t = f.transformForKey("inputTransform");
             // The transform has to come before the clamp: it is then the edges of the placed
             // picture that are extended. `placed` takes its own reference to the node before the
             // temporary images are destroyed.
             const NodeRef placed = t.isIdentity() ? in : FilterImage(in).imageByApplyingTransform(t)->node();
             return makeClampNode(placed);
         })},
        {"CIGaussianBlur",
         {{kCIInputImageKey, kNoImage}, {"inputRadius", 10.0}},
         onImage([](NodeRef in, const Filter& f) { return makeGaussianNode(in, f.numberForKey("inputRadius")); })},
        {"CIZoomBlur",
         {{kCIInputImageKey, kNoImage}, {"inputCenter", Vector{150, 150}}, {"inputAmount", 20.0}},
         onImage([](NodeRef in, const Filter& f) {
             return makeZoomBlurNode(in, pointFor(f, "inputCenter"), f.numberForKey("inputAmount"));
         })},
        {"CIVortexDistortion",
         {{kCIInputImageKey, kNoImage},
          {"inputCenter", Vector{150, 150}},
          {"inputRadius", 300.0},
          {"inputAngle", 56.55}},
         onImage([](NodeRef in, const Filter& f) {
             // Radius goes before angle. Both are plain numbers, so swapping them would still
             // compile.
             return makeVortexNode(in, pointFor(f, "inputCenter"), f.numberForKey("inputRadius"),
                                   f.numberForKey("inputAngle"));
         })},
        {"CIColorControls",
         {{kCIInputImageKey, kNoImage}, {"inputSaturation", 1.0}, {"inputBrightness", 0.0}, {"inputContrast", 1.0}},
         onImage([](NodeRef in, const Filter& f) {
             // The factory takes these by position: saturation, brightness, contrast.
             return makeColorControlsNode(in, f.numberForKey("inputSaturation"), f.numberForKey("inputBrightness"),
                                          f.numberForKey("inputContrast"));
         })},
        {"CIHighlightShadowAdjust",
         {{kCIInputImageKey, kNoImage},
          {"inputRadius", 0.0},
          {"inputShadowAmount", 0.0},
          {"inputHighlightAmount", 1.0}},
         onImage([](NodeRef in, const Filter& f) {
             return makeHighlightShadowNode(in, f.numberForKey("inputRadius"), f.numberForKey("inputShadowAmount"),
                                            f.numberForKey("inputHighlightAmount"));
         })},
        {"CITemperatureAndTint",
         {{kCIInputImageKey, kNoImage}, {"inputNeutral", Vector{6500, 0}}, {"inputTargetNeutral", Vector{6500, 0}}},
         onImage([](NodeRef in, const Filter& f) {
             // The two vectors have the same type and equal defaults, so a swap would go unnoticed
             // until a caller sets one of them.
             return makeTemperatureAndTintNode(in, f.vectorForKey("inputNeutral"),
                                               f.vectorForKey("inputTargetNeutral"));
         })},
        {"CIUnsharpMask",
         {{kCIInputImageKey, kNoImage}, {"inputRadius", 2.5}, {"inputIntensity", 0.5}},
         onImage([](NodeRef in, const Filter& f) {
             return makeUnsharpMaskNode(in, f.numberForKey("inputRadius"), f.numberForKey("inputIntensity"));
         })},
        {"CIExposureAdjust",
         {{kCIInputImageKey, kNoImage}, {"inputEV", 0.0}},
         onImage([](NodeRef in, const Filter& f) { return makeExposureNode(in, f.numberForKey("inputEV")); })},
        {"CIColorClamp",
         {{kCIInputImageKey, kNoImage},
          {"inputMinComponents", Vector{0, 0, 0, 0}},
          {"inputMaxComponents", Vector{1, 1, 1, 1}}},
         onImage([](NodeRef in, const Filter& f) {
             // Minimum first, then maximum; the defaults span 0 to 1 in all four components.
             return makeColorClampNode(in, f.vectorForKey("inputMinComponents"), f.vectorForKey("inputMaxComponents"));
         })},
        {"CIColorInvert", {{kCIInputImageKey, kNoImage}},
         onImage([](NodeRef in, const Filter&) { return makeColorInvertNode(in); })},
        {"CIMaskToAlpha", {{kCIInputImageKey, kNoImage}},
         onImage([](NodeRef in, const Filter&) { return makeMaskToAlphaNode(in); })},
        {"CIColorCube",
         {{kCIInputImageKey, kNoImage}, {"inputCubeDimension", 2.0}, {"inputCubeData", identityCube()}},
         onImage([](NodeRef in, const Filter& f) {
             // The cast drops any fraction, so 2.9 becomes 2. Dimension and data are separate
             // inputs describing one table: a cube of dimension n has n³ entries of four floats,
             // 32 for the default, so a caller changing one normally has to change the other.
             return makeColorCubeNode(in, int(f.numberForKey("inputCubeDimension")), f.dataForKey("inputCubeData"));
         })},
        {"CIBlendWithMask",
         {{kCIInputImageKey, kNoImage}, {kCIInputBackgroundImageKey, kNoImage}, {kCIInputMaskImageKey, kNoImage}},
         [](const Filter& f) -> FilterImageRef {
             FilterImageRef in = f.imageForKey(kCIInputImageKey), bg = f.imageForKey(kCIInputBackgroundImageKey),
                            mask = f.imageForKey(kCIInputMaskImageKey);
             // onImage tests a single image, so this filter makes its own check: all three images
             // are needed before any node is dereferenced.
             if (!in || !bg || !mask) return nullptr;
             return wrap(makeBlendWithMaskNode(in->node(), bg->node(), mask->node()));
         }},
        {"CIConstantColorGenerator",
         {{"inputColor", Color::black()}},
         [](const Filter& f) { return wrap(makeConstantColorNode(f.colorForKey("inputColor"))); }},
        {"CIRadialGradient",
         {{"inputCenter", Vector{150, 150}},
          {"inputRadius0", 5.0},
          {"inputRadius1", 100.0},
          {"inputColor0", Color::white()},
          {"inputColor1", Color::black()}},
         [](const Filter& f) {
             // Both radii come first, then both colours, index 0 before index 1 in each pair.
             return wrap(makeRadialGradientNode(pointFor(f, "inputCenter"), f.numberForKey("inputRadius0"),
                                                f.numberForKey("inputRadius1"), f.colorForKey("inputColor0"),
                                                f.colorForKey("inputColor1")));
         }},
        {"CISourceOverCompositing",
         {{kCIInputImageKey, kNoImage}, {kCIInputBackgroundImageKey, kNoImage}},
         [](const Filter& f) -> FilterImageRef {
             FilterImageRef in = f.imageForKey(kCIInputImageKey), bg = f.imageForKey(kCIInputBackgroundImageKey);
             // A missing background is not taken as clear: without either image the result is
             // none, even though the other could be shown alone.
             if (!in || !bg) return nullptr;
             return wrap(makeSourceOverNode(in->node(), bg->node()));
         }},
    };
    // Appended after the entries above, so on a duplicate name the entry above is the one
    // findFilterDescription returns.
    for (FilterDescription& d : helperFilterDescriptions()) all.push_back(std::move(d));
    return all;
}

}  // namespace

const std::vector<FilterDescription>& filterDescriptions() {
    // Initialised once even when several threads make the first call. The vector is never freed,
    // so references to it stay valid while other static objects are being destroyed at exit.
    static const std::vector<FilterDescription>* all = [] {
        auto* descriptions = new std::vector<FilterDescription>(makeDescriptions());
        // All additions happen before the table is handed out; a later push_back could move the
        // elements and leave pointers from findFilterDescription dangling.
        for (FilterDescription& d : effectFilterDescriptions()) descriptions->push_back(std::move(d));
        return descriptions;
    }();
    return *all;
}

// A linear search for the exact, case-sensitive name, returning null for an unknown one. The
// pointer refers into the shared table, so the caller must not delete it.
const FilterDescription* findFilterDescription(const std::string& name) {
    for (const FilterDescription& d : filterDescriptions())
        if (d.name == name) return &d;
    return nullptr;
}

}  // namespace platform::filters
