/*
 * Redraws an image at one pixel a point, and replaces a colour by sending the whole picture
 * through a lookup cube. The replacement never tests the picture's own pixels: testColor decides
 * for each grid colour of the cube, and the colour cube filter then maps every pixel through the
 * result in one render.
 */
#include "engine/NSImageBitmapRep.h"

#include <cmath>

#include "platform/filters/Filter.h"
#include "platform/filters/FilterContext.h"
#include "platform/graphics/GraphicsContext.h"

namespace engine::NSImageBitmapRep {

platform::BitmapImageRef bitmapImageRepresentation(const platform::ImageRef& image) {
    // Sides are cut to whole pixels, so 10.9 × 4.2 points give a 10 × 4 bitmap and a side of 0.5
    // gives none.
    if (!image || !image->isValid()) return nullptr;
    const int w = int(image->size().width), h = int(image->size().height);
    if (w < 1 || h < 1) return nullptr;
    const platform::ImageRef target = platform::Image::make(platform::Size(w, h));
    if (!target) return nullptr;
    const platform::Rect all(0, 0, w, h);
    platform::GraphicsContext(*target).drawImage(*image, all, all, platform::CompositeOperation::Copy);
    return std::make_shared<platform::BitmapImage>(target->bitmap());
}

platform::ImageRef replaceColor(const platform::ImageRef& image, const platform::Color& color,
                                const platform::Color& withColor, float threshold) {
    using namespace platform::filters;
    if (!image) return nullptr;
    FilterImageRef input = FilterImage::imageWithImage(*image);
    if (!input) return nullptr;
    // Grid point i sits at i / (kDimension − 1), so the cube spans 0..1 and
    // colours that are not replaced come back as they were.
    constexpr int kDimension = 64;
    auto cube = std::make_shared<std::vector<float>>(size_t(kDimension) * kDimension * kDimension * 4);
    float* entry = cube->data();
    // The colour cube filter reads its entries with red changing fastest and blue slowest, so this
    // loop order must stay.
    for (int b = 0; b < kDimension; ++b)
        for (int g = 0; g < kDimension; ++g)
            for (int r = 0; r < kDimension; ++r, entry += 4) {
                const float rgb[3] = {float(r) / (kDimension - 1), float(g) / (kDimension - 1),
                                      float(b) / (kDimension - 1)};
                // Grid steps are 1/63, about 0.016. For a component of 0.5 and a threshold of 0.1,
                // grid points 26 to 37 match (0.413 to 0.587), while 25 and 38 lie 0.103 away and
                // stay.
                if (testColor(rgb[0], rgb[1], rgb[2], color, threshold)) {
                    entry[0] = float(withColor.red), entry[1] = float(withColor.green);
                    entry[2] = float(withColor.blue), entry[3] = float(withColor.alpha);
                } else {
                    entry[0] = rgb[0], entry[1] = rgb[1], entry[2] = rgb[2], entry[3] = 1;
                }
            }
    FilterRef filter = Filter::filterWithName("CIColorCube");
    filter->setValue(double(kDimension), "inputCubeDimension");
    filter->setValue(FilterData(std::move(cube)), "inputCubeData");
    filter->setValue(input, kCIInputImageKey);
    FilterImageRef output = filter->outputImage();
    return FilterContext().render(output, output->extent());
}

bool testColor(float red, float green, float blue, const platform::Color& c, float threshold) {
    // All comparisons are strict, so a threshold of 0 matches nothing, not even the colour itself.
    return std::fabs(red - float(c.red)) < threshold && std::fabs(green - float(c.green)) < threshold &&
           std::fabs(blue - float(c.blue)) < threshold;
}

}  // namespace engine::NSImageBitmapRep
