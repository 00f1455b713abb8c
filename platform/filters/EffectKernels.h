#pragma once
// The nodes behind the effect filters (EffectKernels.cpp) and their named
// descriptions (EffectFilterDescriptions.cpp): tone and colour looks,
// distortions, edges, the masked blur, Lanczos scaling, and the blend and
// compositing modes. Each factory returns its input itself where its
// settings leave the picture unchanged.

#include <string>
#include <vector>

#include "platform/filters/Filter.h"
#include "platform/filters/FilterNode.h"
#include "platform/filters/FilterRegistry.h"

namespace platform::filters {

// Colour (per pixel)
NodeRef makeSepiaToneNode(NodeRef input, double intensity);
NodeRef makeVibranceNode(NodeRef input, double amount);
NodeRef makeWhitePointAdjustNode(NodeRef input, const Color& color);
// The points in any order; points with the same x keep the last.
NodeRef makeToneCurveNode(NodeRef input, const std::vector<Point>& points);
// The monotone spline through the points (sorted by x), at x; for tests.
double toneCurveAt(const std::vector<Point>& points, double x);

// Neighbourhoods
NodeRef makeSharpenLuminanceNode(NodeRef input, double sharpness, double radius);
NodeRef makeEdgesNode(NodeRef input, double intensity);
NodeRef makeMaskedVariableBlurNode(NodeRef input, NodeRef mask, double radius);

// Geometry
NodeRef makeDisplacementNode(NodeRef input, NodeRef displacement, double scale);
NodeRef makeGlassDistortionNode(NodeRef input, NodeRef texture, Point center, double scale);
// None for a scale or aspect ratio that is not a positive finite number.
NodeRef makeLanczosScaleNode(NodeRef input, double scale, double aspectRatio);

// Blend and compositing modes; the input is the source laid over the background.
enum class BlendMode {
    Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, HardLight, SoftLight, Difference,
    Exclusion,  // separable blend modes
    SourceAtop, SourceIn, SourceOut, MultiplyCompositing, Addition, Minimum, Maximum,  // compositing
};
NodeRef makeBlendModeNode(NodeRef input, NodeRef background, BlendMode mode);
// One channel of a separable blend mode on straight colour: backdrop b, source s.
float blendChannel(BlendMode mode, float b, float s);

// The effect filters' descriptions, appended to the registry.
std::vector<FilterDescription> effectFilterDescriptions();

}  // namespace platform::filters
