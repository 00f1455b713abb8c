// Image operations the screen keeps for callers: a mask made alpha, a
// picture cut out where a mask is clear, the drawing's image of a picture,
// and the mask brush view shown over the preview.

#include "engine/ImageProcessing.h"
#include "engine/Utils.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/filters/Filter.h"
#include "screen/MainScreenViewController.h"
#include "tools/VMBrushImageView.h"

namespace screen {

using namespace platform;

ImageRef MainScreenViewController::getBWMaskToAlphaImage(const ImageRef& image) {
    engine::Utils& utils = engine::Utils::sharedUtils();
    filters::FilterImageRef input = utils.ciImageFromNSImage(image);
    if (!input) return nullptr;
    filters::FilterRef filter = filters::Filter::filterWithName("CIMaskToAlpha");
    filter->setValue(input, filters::kCIInputImageKey);
    return utils.imageFromCIImage(filter->outputImage());
}

ImageRef MainScreenViewController::changeTransparentWithImage(const ImageRef& image, const ImageRef& maskImg) {
    if (!image || !image->isValid() || !maskImg || !maskImg->isValid()) return nullptr;
    QImage pixels = image->bitmap().convertToFormat(QImage::Format_RGBA8888);
    const int w = pixels.width(), h = pixels.height();
    // The mask over the picture at the picture's size; nearest pixels keep
    // its clear parts exactly clear.
    QImage mask = maskImg->bitmap();
    if (mask.size() != pixels.size()) mask = mask.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    mask = mask.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y) {
        uchar* row = pixels.scanLine(y);
        const uchar* m = mask.constScanLine(y);
        for (int x = 0; x < w; ++x, row += 4, m += 4) {
            if (m[3] == 0)
                row[3] = 255;
            else
                row[0] = row[1] = row[2] = row[3] = 0;
        }
    }
    return Image::fromQImage(pixels, image->size());
}

BitmapImageRef MainScreenViewController::getCgiImageRef(const ImageRef& image) {
    return engine::Utils::sharedUtils().getCgiImageRef(image);
}

void MainScreenViewController::showOverlayMaskedImage() {
    if (tools::VMBrushImageView* brush = outlets_.brushImageView) {
        brush->setHidden(false);
        brush->setRawImage(state_.resizedInputImage);
        brush->setBrushType(tools::BrushTypeSoftInclude);
    }
    updateCoreSettingObject();
}

void MainScreenViewController::updateBluredResizedInputImage() {
    const ImageRef preview = state_.resizedInputImage;
    const ui::Slider* slider = outlets_.sliderBlurAmount;
    const uint64_t request = ++bluredPreviewRequest_;
    if (!preview || !slider) {
        state_.bluredResizedInputImage = nullptr;
        return;
    }
    const int32_t amount = int32_t(slider->doubleValue());
    std::weak_ptr<int> alive = alive_;
    dispatch::globalQueue().async([this, alive, preview, amount, request] {
        ImageRef blurred = engine::ImageProcessing::sharedInstance().blurImageGaussian(preview, amount);
        dispatch::mainQueue().async([this, alive, blurred, request] {
            if (alive.expired() || request != bluredPreviewRequest_) return;
            state_.bluredResizedInputImage = blurred;
        });
    });
}

}  // namespace screen
