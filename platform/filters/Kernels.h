#pragma once
// The nodes behind the named filters. Each factory returns its input
// itself where its settings leave the picture unchanged.

#include "platform/filters/Filter.h"
#include "platform/filters/FilterNode.h"

namespace platform::filters {

// Geometry (GeometryKernels.cpp)
// The edge pixels extended without end; with an inset, the picture as seen
// that many pixels inside each edge (x for the left and right edges, y for
// the top and bottom ones).
NodeRef makeClampNode(NodeRef input, Size inset = {});
// Each pixel the mean of a k × k block of the input's.
NodeRef makeBlockAverageNode(NodeRef input, int k);
NodeRef makeZoomBlurNode(NodeRef input, Point center, double amount);
NodeRef makeVortexNode(NodeRef input, Point center, double radius, double angle);

// Neighbourhood kernels (BlurKernels.cpp)
NodeRef makeGaussianNode(NodeRef input, double sigma);
NodeRef makeUnsharpMaskNode(NodeRef input, double sigma, double intensity);
NodeRef makeHighlightShadowNode(NodeRef input, double radius, double shadowAmount, double highlightAmount);

// Colour (ColorKernels.cpp)
NodeRef makeColorControlsNode(NodeRef input, double saturation, double brightness, double contrast);
NodeRef makeTemperatureAndTintNode(NodeRef input, const Vector& neutral, const Vector& targetNeutral);
NodeRef makeExposureNode(NodeRef input, double ev);
NodeRef makeColorClampNode(NodeRef input, const Vector& minComponents, const Vector& maxComponents);
NodeRef makeColorInvertNode(NodeRef input);
NodeRef makeMaskToAlphaNode(NodeRef input);
// None when the data does not hold dimension³ RGBA entries.
NodeRef makeColorCubeNode(NodeRef input, int dimension, const FilterData& data);

// Generators, of infinite extent (GeneratorKernels.cpp)
NodeRef makeConstantColorNode(const Color& color);
NodeRef makeRadialGradientNode(Point center, double radius0, double radius1, const Color& color0, const Color& color1);
// An sRGB colour as a working-space pixel; NaN components read as 0.
Float4 linearPremultiplied(const Color& color);

// Compositing (CompositeKernels.cpp)
NodeRef makeBlendWithMaskNode(NodeRef input, NodeRef background, NodeRef mask);
NodeRef makeSourceOverNode(NodeRef input, NodeRef background);

// Luma (0.2126 r + 0.7152 g + 0.0722 b) of the colour at rgb, encoded or
// linear as it comes.
inline float luma(const float* rgb) { return 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2]; }

// The grey bytes behind a filter image made from a grey bitmap, and the
// premultiplied RGBA bytes behind one made from a colour bitmap; none for
// any other node.
const QImage* greyBytes(const Node& node);
const QImage* colourBytes(const Node& node);

// Whether the node resamples another through an affine map (FilterImage's
// transforms): then the node read and the map from the node's filter space
// into that node's.
bool resampledInput(const Node& node, NodeRef& input, AffineTransform& inverse);

}  // namespace platform::filters
