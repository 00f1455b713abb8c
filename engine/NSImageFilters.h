#pragma once
// The Filters additions to platform images: the blend through a mask, the
// darkening of the background, and rendering a filter's output at the
// image's size. Each takes the receiving image first.

#include "platform/Color.h"
#include "platform/Image.h"
#include "platform/filters/Filter.h"
#include "platform/filters/FilterContext.h"

namespace engine::NSImageFilters {

// The receiver where the mask is white, the overlap image where it is
// black, mixed where it is grey; the receiver's size. The float plays no part.
platform::ImageRef blendWithAlphaMask(const platform::ImageRef& image, float alpha,
                                      const platform::ImageRef& overlapImage, const platform::ImageRef& MaskImage);

// The whole picture darkened evenly by intensity × 10 stops, the receiver's
// size; the receiver itself for an intensity of 0 or less. Radius and
// colour play no part.
platform::ImageRef vignetteWithRadius(const platform::ImageRef& image, float radius, float andIntensity,
                                      const platform::Color& color);

// The filter's output over its extent, as a new image of the receiver's size.
platform::ImageRef imageFromContext(const platform::ImageRef& image, const platform::filters::FilterContext& context,
                                    const platform::filters::FilterRef& withFilter);

}  // namespace engine::NSImageFilters

// The one-call effects and colour functions of the same family.
#include "engine/NSImageFilterEffects.h"
