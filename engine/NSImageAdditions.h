#pragma once
// The Additions to platform images: pixel bytes and renders, a darkness
// test, a three-way selection through a mask, the category's own grid split
// and mosaic, and picture effects (selective saturation and lightness,
// single-filter effects, glow, gradients, light, vignette, tint).
//
// Per-pixel work reads the bitmap at its own pixel size, 8-bit RGBA
// premultiplied, rows from the top; colour arithmetic runs on the
// unpremultiplied colour so that no colour ends above its alpha.

#include <memory>
#include <span>
#include <vector>

#include "engine/Utils.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/filters/FilterImage.h"
#include "platform/graphics/BitmapImage.h"
#include "platform/graphics/GraphicsContext.h"

namespace engine::NSImageAdditions {

// ---- Colour conversions

struct HSL {
    float h, s, l;
};
struct RGB {
    float r, g, b;
};
// r, g, b in 0..255 to hue, saturation, lightness in 0..1 (pure red has hue 1).
HSL rgbToHsl(float r, float g, float b);
// Back to r, g, b in 0..1.
RGB hslToRgb(float h, float s, float l);

// The standard colour objects that choose the hue windows of the selective
// adjustments; they are told apart by identity, not by their components.
const platform::Color& blueColor();
const platform::Color& cyanColor();
const platform::Color& greenColor();
const platform::Color& yellowColor();
const platform::Color& redColor();

// ---- Pixels and renders
//
// Apart from isDarkImage and filteredOvaelayAdjustWithFilteredImage, these
// work on their argument: the receiving image comes first, as in every
// addition, and plays no part.

// The source's bitmap; none for no image or one without pixels.
platform::BitmapImageRef getCgiImageRef(const platform::ImageRef& image, const platform::ImageRef& source);
// A copy of the source bitmap's bytes; empty without a bitmap.
PixelBytes imageToCharByteArray(const platform::ImageRef& image, const platform::ImageRef& source);
// The source's bitmap drawn into normalised bytes (RGBA, premultiplied,
// 4 × width a row); empty without a bitmap.
PixelBytes NSImageToCharByteArray(const platform::ImageRef& image, const platform::ImageRef& source);

// A drawing context over a buffer of its own, sized for a bitmap.
struct BitmapRGBA8Context {
    std::vector<unsigned char> buffer;
    int width = 0, height = 0, bytesPerRow = 0;
    std::unique_ptr<platform::GraphicsContext> context;  // destroyed before the buffer
};
// None for no bitmap.
std::unique_ptr<BitmapRGBA8Context> newBitmapRGBA8ContextFromImage(const platform::ImageRef& image,
                                                                   const platform::BitmapImageRef& bitmap);

platform::ImageRef getDrawedImage(const platform::ImageRef& image, const platform::filters::FilterImageRef& filterImage,
                                  platform::Size withSize, platform::Point atPoint, const platform::Rect& fromRect);
platform::ImageRef getTransparentImageFromImage(const platform::ImageRef& image, const platform::ImageRef& source,
                                                float withFactor);

// True when at least 45 % of the visible (not fully clear) pixels have a
// luma below 150; false for an image without pixels or with none visible.
bool isDarkImage(const platform::ImageRef& image);

// Per pixel by the mask's red byte m: the receiver's colour for m ≤ 80,
// the blurred image's for 100 ≤ m ≤ 200, the filtered image's otherwise;
// the alpha is always the filtered image's. A new image of the receiver's
// size; none when an image is missing or the pixel sizes differ.
platform::ImageRef filteredOvaelayAdjustWithFilteredImage(const platform::ImageRef& image,
                                                          const platform::ImageRef& filteredImage,
                                                          const platform::ImageRef& MaskImage,
                                                          const platform::ImageRef& BluredInput);

// Tiles of (W / columns) × (H / rows) points of the source, not rounded,
// that cover the whole picture; empty for no source, a count of 0 or more
// tiles than kMaxSplitTiles. The receiver plays no part.
inline constexpr uint64_t kMaxSplitTiles = uint64_t(1) << 20;
std::vector<platform::ImageRef> splitImagesIntoSubImagesWithImage(const platform::ImageRef& image,
                                                                  const platform::ImageRef& source,
                                                                  uint64_t numberOfRows, uint64_t numberOfColumns);
// A grid of columns 10 points narrower than the last patch; none for
// counts below 1, a list shorter than rows × columns or with a missing
// image, or a last patch 10 points wide or less. Neither the receiver nor
// the original image plays a part.
platform::ImageRef constructImageWithPatchArray(const platform::ImageRef& image,
                                                const std::vector<platform::ImageRef>& array, int64_t rows,
                                                int64_t columns, const platform::ImageRef& originalImage);

// ---- Effects

// The saturation (amount per cent: 100 doubles, −100 greys) or the
// lightness (500 doubles) of the hues the colour chooses; none for an image
// without pixels. A colour that chooses no hues changes nothing.
platform::ImageRef saturationAdjustWithColor(const platform::ImageRef& image, const platform::Color* color,
                                             float withColorAmount);
platform::ImageRef LuminanceAdjustWithColor(const platform::ImageRef& image, const platform::Color* color,
                                            float withColorAmount);
// Whether the colour's hue window of those two takes the hue (0..1).
bool selectiveHueWindowContains(const platform::Color* color, float hue);

// One filter each on the source's pixels (one unit a pixel, so radii are
// in pixels), the whole picture rendered into a new image of the source's
// size at its own pixels a point; none for a source without pixels. The
// receiver plays no part.
platform::ImageRef saturateImage(const platform::ImageRef& image, const platform::ImageRef& source, float withAmount);
platform::ImageRef LuminanceImage(const platform::ImageRef& image, const platform::ImageRef& source, float withAmount);
platform::ImageRef hueImage(const platform::ImageRef& image, const platform::ImageRef& source,
                            float withAmount);  // radians
platform::ImageRef getGaussianBlurredImage(const platform::ImageRef& image, const platform::ImageRef& source,
                                           float withValue);
platform::ImageRef adjustExposureOfImage(const platform::ImageRef& image, const platform::ImageRef& source,
                                         float withValue);
platform::ImageRef getBoxBlurredImage(const platform::ImageRef& image, const platform::ImageRef& source,
                                      float withValue);
platform::ImageRef getBloomFilteredImage(const platform::ImageRef& image, const platform::ImageRef& source,
                                         float withRadius, float andIntensity);

// The areas of lightness 0.7 and above boosted and blurred into a halo
// laid over the picture by the source-over filter (in linear light).
platform::ImageRef glowImageWithAmount(const platform::ImageRef& image, float amount);
// A band from middleStartPosition to middleStartPosition + middleHeightPercent
// (fractions of the height, bottom up) in which the start colour fades out
// and the end colour fades in. The two amounts play no part.
platform::ImageRef imageGradientWithStartColor(const platform::ImageRef& image, const platform::Color& startColor,
                                               const platform::Color& endColor, float topAmount,
                                               float bottomLightAmmount, float middleHeightPercent,
                                               float middleStartPosition);
// The upper half lightened by a quarter of that gradient, the lower half
// darkened by up to 1/1.3.
platform::ImageRef lightImageWithStartColor(const platform::ImageRef& image, const platform::Color& startColor,
                                            const platform::Color& endColor, float topAmount,
                                            float bottomLightAmmount, float middleHeightPercent,
                                            float middleStartPosition);
// A radial gradient centred in the image's size; none without a size.
platform::ImageRef radialGradientWithR0(const platform::ImageRef& image, float r0, float r1, const platform::Color& c0,
                                        const platform::Color& c1);
// A centred vignette: radius in per cent of the longer side, intensity −1
// (lighter rim) .. 1 (darker rim), laid over the picture by the source-over
// filter (in linear light). The point plays no part.
platform::ImageRef vignetteWithCenter(const platform::ImageRef& image, platform::Point center, float radius,
                                      float andIntensity);
// A light-grey monochrome of the picture multiplied by the colour; a copy
// for no colour.
platform::ImageRef tintImageWithColor(const platform::ImageRef& image, const platform::Color* color);

}  // namespace engine::NSImageAdditions
