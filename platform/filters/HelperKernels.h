#pragma once
// The nodes behind the blend, hue, box-blur, bloom and monochrome filters
// that the image helpers of the engine use (HelperKernels.cpp), and their
// filter descriptions (HelperFilterDescriptions.cpp).

#include <vector>

#include "platform/Color.h"
#include "platform/filters/FilterNode.h"
#include "platform/filters/FilterRegistry.h"

namespace platform::filters {

NodeRef makeOverlayBlendNode(NodeRef input, NodeRef background);
NodeRef makeMultiplyCompositingNode(NodeRef input, NodeRef background);
NodeRef makeSourceOutNode(NodeRef input, NodeRef background);
NodeRef makeHueAdjustNode(NodeRef input, double angle);
NodeRef makeBoxBlurNode(NodeRef input, double radius);
NodeRef makeBloomNode(NodeRef input, double radius, double intensity);
NodeRef makeColorMonochromeNode(NodeRef input, const Color& color, double intensity);

std::vector<FilterDescription> helperFilterDescriptions();

}  // namespace platform::filters
