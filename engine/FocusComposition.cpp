#include "engine/FocusComposition.h"

#include "engine/ImageProcessing.h"
#include "engine/Utils.h"

namespace engine {

using platform::ImageRef;

namespace {

// Scaling changes the size of the image it is given, so images the editing
// screen still holds go in as a copy (the pixels are shared, not copied).
ImageRef ownCopy(const ImageRef& image) { return image ? std::make_shared<platform::Image>(*image) : nullptr; }

ImageRef softenedMask(const ImageRef& mask, const CoreFilterObject& snapshot) {
    return ImageProcessing::sharedInstance().blurImageGaussian(mask, int32_t(snapshot.edgeblurAmount.floatValue()));
}

// Both chains on the picture, the darkening of the background and the blend
// through a mask of the picture's size, as one filter graph rendered once:
// the picture that the chain, darkening and blend operations give in turn,
// without the 8-bit images between them (so up to rounding), and at a
// fraction of the work.
ImageRef blendChains(const ImageRef& picture, const ImageRef& mask, const CoreFilterObject& snapshot) {
    using namespace platform::filters;
    const platform::Size size = picture->size();
    const FilterImageRef source = Utils::getCIImageFromNSImage(picture);
    const FilterImageRef maskImage = Utils::getCIImageFromNSImage(mask);
    if (!source || !maskImage) return nullptr;
    const FilterImageRef inFocus = Utils::filterImageThroughStages(source, Utils::inFocusImageStages(snapshot, size));
    FilterImageRef background = Utils::backgroundFilterImage(source, snapshot, size);
    const float intensity = snapshot.vignetteAmount.floatValue() / 100;
    if (intensity > 0)
        background = Utils::filterImageThroughStages(background, {{"CIExposureAdjust", false, {{"inputEV", intensity * -10.0f}}}});
    if (!inFocus || !background) return nullptr;
    FilterRef blend = Filter::filterWithName("CIBlendWithMask");
    blend->setValue(background, kCIInputImageKey);
    blend->setValue(inFocus, kCIInputBackgroundImageKey);
    blend->setValue(maskImage, kCIInputMaskImageKey);
    return Utils::sharedUtils().getDrawedImage(blend->outputImage(), size, platform::PointZero,
                                               platform::Rect(platform::PointZero, size));
}

ImageRef withOverlay(const ImageRef& picture, const ImageRef& overlay) {
    if (!picture || !overlay) return picture;
    return Utils::sharedUtils().addImageToBg(picture, ownCopy(overlay));
}

}  // namespace

ImageRef composePreviewImage(const ImageRef& preview, const ImageRef& focusMask, const CoreFilterObject& snapshot,
                             const ImageRef& overlay) {
    if (!preview) return nullptr;
    ImageRef out = focusMask ? blendChains(preview, softenedMask(focusMask, snapshot), snapshot) : preview;
    return withOverlay(out, overlay);
}

ImageRef composeFullSizeImage(const ImageRef& picture, const ImageRef& previewMask, const CoreFilterObject& snapshot,
                              const ImageRef& overlay) {
    if (!picture) return nullptr;
    ImageRef out = picture;
    if (previewMask) {
        ImageRef soft = softenedMask(previewMask, snapshot);
        if (soft == previewMask) soft = ownCopy(soft);
        ImageRef fullMask = Utils::sharedUtils().scaleImage(soft, picture->size());
        out = fullMask ? blendChains(picture, fullMask, snapshot) : nullptr;
    }
    return withOverlay(out, overlay);
}

}  // namespace engine
