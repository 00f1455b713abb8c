#include "engine/FocusComposition.h"

#include "engine/ImageProcessing.h"
#include "engine/NSImageFilters.h"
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

// Steps shared by both roads: both chains on the picture, the darkening and
// the blend through a mask of the picture's size.
ImageRef blendChains(const ImageRef& picture, const ImageRef& mask, const CoreFilterObject& snapshot,
                     bool darkenOnlyWhenSet) {
    Utils& utils = Utils::sharedUtils();
    ImageRef inFocus = utils.applyfilterOnInFocusImage(picture, std::nullopt, snapshot);
    ImageRef background = utils.applyfilterOnBlurImage(picture, std::nullopt, snapshot);
    if (!inFocus || !background) return nullptr;
    const float vignette = snapshot.vignetteAmount.floatValue();
    if (!darkenOnlyWhenSet || vignette > 0)
        background = NSImageFilters::vignetteWithRadius(background, 0, vignette / 100, platform::Color::black());
    if (!background) return nullptr;
    return NSImageFilters::blendWithAlphaMask(background, 20.0f, inFocus, mask);
}

ImageRef withOverlay(const ImageRef& picture, const ImageRef& overlay) {
    if (!picture || !overlay) return picture;
    return Utils::sharedUtils().addImageToBg(picture, ownCopy(overlay));
}

}  // namespace

ImageRef composePreviewImage(const ImageRef& preview, const ImageRef& focusMask, const CoreFilterObject& snapshot,
                             const ImageRef& overlay) {
    if (!preview) return nullptr;
    ImageRef out = focusMask ? blendChains(preview, softenedMask(focusMask, snapshot), snapshot, false) : preview;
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
        out = fullMask ? blendChains(picture, fullMask, snapshot, true) : nullptr;
    }
    return withOverlay(out, overlay);
}

}  // namespace engine
