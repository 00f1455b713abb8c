/*
 * Builds a table that ties each filter name to its default inputs and to a function that makes the
 * output image. That function reads the filter's values when it is called, passes them to a node
 * factory and wraps the resulting node. A missing input image, or a factory that refuses its
 * numbers, gives a null output image.
 */
#include "platform/filters/HelperKernels.h"

namespace platform::filters {
namespace {

// Keeps a refused node from becoming an image with nothing to render: null in, null out.
FilterImageRef wrap(NodeRef node) { return node ? std::make_shared<FilterImage>(std::move(node)) : nullptr; }

const FilterValue kNoImage{};

// A filter of an input image over a background image: none without either.
FilterDescription twoImages(const char* name, NodeRef (*make)(NodeRef, NodeRef)) {
    // The function pointer is captured by value, because the lambda outlives this call.
    return {name,
            {{kCIInputImageKey, kNoImage}, {kCIInputBackgroundImageKey, kNoImage}},
            [make](const Filter& f) -> FilterImageRef {
                FilterImageRef in = f.imageForKey(kCIInputImageKey), bg = f.imageForKey(kCIInputBackgroundImageKey);
                if (!in || !bg) return nullptr;
                return wrap(make(in->node(), bg->node()));
            }};
}

// Calls make before returning, so the callers' lambdas may capture the filter by reference.
FilterImageRef onInput(const Filter& f, const std::function<NodeRef(NodeRef)>& make) {
    FilterImageRef image = f.imageForKey(kCIInputImageKey);
    return image ? wrap(make(image->node())) : nullptr;
}

}  // namespace

std::vector<FilterDescription> helperFilterDescriptions() {
    return {
        twoImages("CIOverlayBlendMode", makeOverlayBlendNode),
        twoImages("CIMultiplyCompositing", makeMultiplyCompositingNode),
        twoImages("CISourceOutCompositing", makeSourceOutNode),
        {"CIHueAdjust",
         {{kCIInputImageKey, kNoImage}, {"inputAngle", 0.0}},
         [](const Filter& f) {
             return onInput(f, [&](NodeRef in) { return makeHueAdjustNode(in, f.numberForKey("inputAngle")); });
         }},
        {"CIBoxBlur",
         {{kCIInputImageKey, kNoImage}, {"inputRadius", 10.0}},
         [](const Filter& f) {
             // The default radius 10 averages a square of 2·10 + 1 = 21 pixels a side; a negative
             // or NaN radius yields no image.
             return onInput(f, [&](NodeRef in) { return makeBoxBlurNode(in, f.numberForKey("inputRadius")); });
         }},
        {"CIBloom",
         {{kCIInputImageKey, kNoImage}, {"inputRadius", 10.0}, {"inputIntensity", 1.0}},
         [](const Filter& f) {
             return onInput(f, [&](NodeRef in) {
                 return makeBloomNode(in, f.numberForKey("inputRadius"), f.numberForKey("inputIntensity"));
             });
         }},
        {"CIColorMonochrome",
         {{kCIInputImageKey, kNoImage}, {"inputColor", Color(0.6, 0.45, 0.3)}, {"inputIntensity", 1.0}},
         [](const Filter& f) {
             return onInput(f, [&](NodeRef in) {
                 return makeColorMonochromeNode(in, f.colorForKey("inputColor"), f.numberForKey("inputIntensity"));
             });
         }},
    };
}

}  // namespace platform::filters
