#pragma once
// The one-call effects of the Filters additions to platform images: one
// filter (or a short fixed chain) on the receiver, a new image of the
// receiver's size; compositing by a filter name; and the colour functions
// of the same family. Each effect takes the receiving image first and gives
// none for a receiver without pixels.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/filters/FilterImage.h"

namespace engine::NSImageFilters {

// ---- One filter each, rendered at the receiver's size

platform::ImageRef saturateImage(const platform::ImageRef& image, float saturation, float withContrast);
platform::ImageRef brightenImageWithAmount(const platform::ImageRef& image, float amount);
platform::ImageRef sefiaToneImage(const platform::ImageRef& image, float intensity);
platform::ImageRef sharpImage(const platform::ImageRef& image, float sharpness);
platform::ImageRef unSharpMaskImageWithInputRadius(const platform::ImageRef& image, float radius, float inputIntensity);
platform::ImageRef exposureAdjust(const platform::ImageRef& image, float ev);
platform::ImageRef vibranceAdjust(const platform::ImageRef& image, float amount);
// The receiver displaced by (refracted through) overlapImage; the float and
// the mask play no part. None without an overlap image.
platform::ImageRef displacementImageWithAlphaMask(const platform::ImageRef& image, float alpha,
                                                  const platform::ImageRef& overlapImage,
                                                  const platform::ImageRef& MaskImage);
platform::ImageRef glassDistortedImageWithAlphaMask(const platform::ImageRef& image, float alpha,
                                                    const platform::ImageRef& overlapImage,
                                                    const platform::ImageRef& MaskImage);
// The S-shaped curve (0, 0), (0.25, 0.15), (0.5, 0.5), (0.75, 0.85), (1, 1).
platform::ImageRef curveFilter(const platform::ImageRef& image);
// That curve with the second point's x at 0.5 (kind 1), 0.75 (2), 1.0 (3)
// or 0.25 (0, 4..7); any other kind gives the filter's default (straight) curve.
platform::ImageRef curveAdjustMentFilters(const platform::ImageRef& image, int32_t kind);
// The five points curveAdjustMentFilters sets for a kind; none for a kind
// outside 0..7.
std::optional<std::array<platform::Point, 5>> curvePointsForKind(int32_t kind);

// ---- Compositing by filter name

// Filter `blendMode` with A as the background and B, scaled to the
// receiver's size, laid over it; the receiver gives the size. None for a
// name that names no filter or images without pixels. Scaling also sets
// B's own size to the receiver's.
platform::ImageRef blendImage(const platform::ImageRef& image, const platform::ImageRef& A,
                              const std::string& blendMode, const platform::ImageRef& withImage);
// The same over the receiver with the application image named R. Image
// resources live in a layer above the engine, which hands its lookup in
// through setImageNamedLookup; without one, no image is found.
platform::ImageRef blendMode(const platform::ImageRef& image, const std::string& filterName,
                             const std::string& withImageNamed);
void setImageNamedLookup(std::function<platform::ImageRef(const std::string&)> lookup);
// Filter `filterName` (defaults) with the receiver as the background and B
// over it, rendered at the receiver's pixel size.
platform::ImageRef combineImage(const platform::ImageRef& image, const std::string& filterName,
                                const platform::ImageRef& withImage);

// ---- Rendered at the receiver's pixel extent

platform::ImageRef invertColorOfImage(const platform::ImageRef& image);
// Only returns its picture: it draws into no other context.
platform::ImageRef edgeDetectedImage(const platform::ImageRef& image);
// Greens (90 < hue < 150 degrees, strictly) become white; every other
// colour stays.
platform::ImageRef colorCubeFilteredImage(const platform::ImageRef& image);

// ---- Other effects

// A worn look: white point (212, 235, 200)/255, saturation and contrast
// 0.8, then a warmer white balance.
platform::ImageRef worn(const platform::ImageRef& image);
// A new image of the size filled with the colour; the alpha plays no part.
platform::ImageRef getTansparentImageWithSize(const platform::ImageRef& image, platform::Size size, float Alpha,
                                              const platform::Color& Color);
// A new image of size S with the rectangle F of the filter image drawn into
// D; the receiver plays no part. None for a none filter image or an empty F.
platform::ImageRef getDrawedImage(const platform::ImageRef& image, const platform::filters::FilterImageRef& filterImage,
                                  platform::Size WithSize, const platform::Rect& InRect,
                                  const platform::Rect& FromRect);
// Utils::scaleImage (the image's own size becomes the new size).
platform::ImageRef scaleImage(const platform::ImageRef& image, const platform::ImageRef& toScale,
                              platform::Size newSize);

}  // namespace engine::NSImageFilters

namespace engine {

// Colour functions on 32-bit floats.

// Red, green, blue fractions to hue in degrees 0..360 and saturation and
// value in percent.
std::array<float, 3> rgbToHsv(float red, float green, float blue);
// Hue as a fraction of the circle (whole turns dropped), saturation and
// value fractions (clamped to 0..1), to red, green, blue fractions.
std::array<float, 3> hsvToRgb(float hue, float saturation, float value);
// The smallest (largest) value, compared as 32-bit floats, ties keeping the
// earlier. When `index` is given, the position of each element that takes
// the lead goes there, so it is left as it was when the first element wins.
// An empty list gives the most negative finite float as its smallest value
// and -1 as its largest, and leaves the index alone.
double minValueInArray(const std::vector<double>& values, std::optional<size_t>* index = nullptr);
double maxValueInArray(const std::vector<double>& values, std::optional<size_t>* index = nullptr);

}  // namespace engine
