#include "engine/FocusComposition.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "engine/ImageProcessing.h"
#include "engine/Utils.h"
#include "platform/filters/FilterContext.h"
#include "platform/filters/FilterNode.h"
#include "platform/filters/PixelBuffers.h"
#include "platform/graphics/BitmapImage.h"

namespace engine {

using platform::ImageRef;
using platform::filters::FilterContext;
using platform::filters::FilterImageRef;

namespace {

// The softened FocusMask as grey bytes on the pixel grid that a picture of
// `pictureSize` points renders on (the green channel of the box blur's
// result: the box treats channels alike, and the blend reads green only).
// The mask spans the picture: between whole sizes it is scaled bilinearly
// to the grid; otherwise each pixel reads the mask at its own point, so the
// part of a pixel that reading the mask at whole size cut off at the right
// and the top takes the nearest edge. None when the mask has no pixels.
FilterImageRef softenedMaskImage(const ImageRef& mask, const CoreFilterObject& snapshot, platform::Size pictureSize) {
    cv::Mat plane = ImageProcessing::sharedInstance().cvMatChannelFromNSImage(mask, 1);
    if (plane.empty()) return nullptr;
    const auto k = int32_t(snapshot.edgeblurAmount.floatValue());
    if (k >= 1) {
        const cv::Mat soft = ImageProcessing::boxBlurred(plane, k);
        if (!soft.empty()) plane = soft;  // a box OpenCV refuses leaves the mask as it was
    }
    const platform::filters::PixelRect grid =
        platform::filters::PixelRect::enclosing(platform::Rect(platform::PointZero, pictureSize));
    if (grid.isEmpty()) return nullptr;
    const platform::Size maskSize = mask->size();
    auto whole = [](platform::Size s) { return s.width == std::floor(s.width) && s.height == std::floor(s.height); };
    const bool scaled = whole(maskSize) && whole(pictureSize);
    if (scaled && plane.size() == cv::Size(grid.width, grid.height)) {
        // The bytes stay in the matrix; the picture keeps it alive.
        auto* owner = new cv::Mat(plane);
        const QImage grey(owner->data, owner->cols, owner->rows, int(owner->step), QImage::Format_Grayscale8,
                          [](void* m) { delete static_cast<cv::Mat*>(m); }, owner);
        return platform::filters::FilterImage::imageWithBitmap(platform::BitmapImage(grey));
    }
    // The fitted mask goes straight into the picture's own bitmap (a large
    // one in huge pages).
    QImage grey = platform::filters::newBitmap(grid.width, grid.height, QImage::Format_Grayscale8);
    if (grey.isNull()) return nullptr;
    cv::Mat fitted(grey.height(), grey.width(), CV_8UC1, grey.bits(), size_t(grey.bytesPerLine()));
    try {
        if (scaled) {
            cv::resize(plane, fitted, fitted.size(), 0, 0, cv::INTER_LINEAR);
        } else {
            // Grid pixel (column, row) to mask pixel, both counted from the
            // top left, through the points both share from the lower left.
            const double sx = maskSize.width / pictureSize.width, sy = maskSize.height / pictureSize.height;
            const cv::Matx23d toMask(sx, 0, 0.5 * sx - 0.5, 0, sy, plane.rows - 0.5 - (grid.height - 0.5) * sy);
            cv::warpAffine(plane, fitted, toMask, fitted.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                           cv::BORDER_REPLICATE);
        }
    } catch (const std::exception&) {
        return nullptr;
    }
    if (fitted.data != grey.constBits()) return nullptr;  // OpenCV made a matrix of its own
    return platform::filters::FilterImage::imageWithBitmap(platform::BitmapImage(grey));
}

// A chain's output held to the colours an 8-bit picture can hold, as the
// chain operations' own rendered pictures are: sharpening and contrast
// overshoot past black and white, and the blend would carry that overshoot
// into the mask's soft edge.
const FilterStage kDisplayable{"CIColorClamp", true, {}};

FilterImageRef displayable(const FilterImageRef& image) { return Utils::filterImageThroughStages(image, {kDisplayable}); }

// Pixels a band of the save road's render holds at most (64 MiB of floats),
// and the fewest rows a band has, so the kernels' margins stay a small part.
constexpr double kBandPixels = 4 << 20;
constexpr int kMinBandRows = 256;

// Both chains on the picture, the darkening of the background and the blend
// through the softened mask, as one filter graph rendered once: the picture
// that the box blur, chain, darkening and blend operations give in turn,
// without the 8-bit images between them (so up to rounding), and at a
// fraction of the work.
//
// `edgeInset` is how far inside the picture's edges the background's clamp
// reads (imageByClampingToExtent); `vortexScale` multiplies the twist's
// radius, which the chain keeps the same in points at every size.
ImageRef blendChains(const ImageRef& picture, const FilterImageRef& maskImage, const CoreFilterObject& snapshot,
                     platform::Size edgeInset = {}, double vortexScale = 1) {
    using namespace platform::filters;
    const platform::Size size = picture->size();
    const FilterImageRef source = Utils::getCIImageFromNSImage(picture);
    if (!source || !maskImage) return nullptr;
    const FilterImageRef inFocus =
        displayable(Utils::filterImageThroughStages(source, Utils::inFocusImageStages(snapshot, size)));
    // The darkening follows the clamp to displayable colours.
    std::vector<FilterStage> finishing{kDisplayable};
    const float intensity = snapshot.vignetteAmount.floatValue() / 100;
    if (intensity > 0) finishing.push_back({"CIExposureAdjust", false, {{"inputEV", intensity * -10.0f}}});
    const FilterImageRef background = Utils::backgroundFilterImage(source, snapshot, size, nullptr, finishing, edgeInset, vortexScale);
    if (!inFocus || !background) return nullptr;
    FilterRef blend = Filter::filterWithName("CIBlendWithMask");
    blend->setValue(background, kCIInputImageKey);
    blend->setValue(inFocus, kCIInputBackgroundImageKey);
    blend->setValue(maskImage, kCIInputMaskImageKey);
    // A full-size picture renders in bands: the whole graph at once would
    // hold several float copies of the picture, and fresh memory is slow.
    const FilterImageRef output = blend->outputImage();
    if (!output || output->extent().isEmpty()) return nullptr;
    const int bandRows = std::max(kMinBandRows, int(kBandPixels / std::max(1.0, std::ceil(size.width))));
    ImageRef out = FilterContext(bandRows).render(output, platform::Rect(platform::PointZero, size));
    if (out) out->setSize(size);
    return out;
}

// The preview is the picture scaled down (bilinearly) to the mask's size, so
// its outermost pixels show the picture (s − 1) / 2 pixels inside its edges
// for a scale s; the preview's clamp extends those. The save road's clamp
// reads the picture as far inside, so that a bright or dark edge line that
// the preview never showed does not spread into the saved background.
platform::Size previewEdgeInset(platform::Size picture, platform::Size preview) {
    auto inset = [](double full, double small) { return small > 0 ? std::max(0.0, (full / small - 1) / 2) : 0.0; };
    return {inset(picture.width, preview.width), inset(picture.height, preview.height)};
}

// The overlay is scaled, which changes the size of the image it is given:
// the screen's own overlay goes in as a copy (the pixels are shared).
ImageRef withOverlay(const ImageRef& picture, const ImageRef& overlay) {
    if (!picture || !overlay) return picture;
    return Utils::sharedUtils().addImageToBg(picture, std::make_shared<platform::Image>(*overlay));
}

}  // namespace

ImageRef composePreviewImage(const ImageRef& preview, const ImageRef& focusMask, const CoreFilterObject& snapshot,
                             const ImageRef& overlay) {
    if (!preview) return nullptr;
    ImageRef out =
        focusMask ? blendChains(preview, softenedMaskImage(focusMask, snapshot, preview->size()), snapshot) : preview;
    return withOverlay(out, overlay);
}

ImageRef composeFullSizeImage(const ImageRef& picture, const ImageRef& previewMask, const CoreFilterObject& snapshot,
                              const ImageRef& overlay) {
    if (!picture) return nullptr;
    ImageRef out = picture;
    if (previewMask) {
        const cv::Size size(int(picture->size().width), int(picture->size().height));
        // The twist's radius is in points of the picture it runs on: the
        // preview's, grown here by the picture's width over the preview's.
        const double previewWidth = previewMask->size().width;
        out = size.empty() ? nullptr
                           : blendChains(picture, softenedMaskImage(previewMask, snapshot, picture->size()), snapshot,
                                         previewEdgeInset(picture->size(), previewMask->size()),
                                         previewWidth > 0 ? picture->size().width / previewWidth : 1);
    }
    return withOverlay(out, overlay);
}

}  // namespace engine
