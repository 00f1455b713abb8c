// Image operations the screen keeps for callers: a mask made alpha, a
// picture cut out where a mask is clear, the drawing's image of a picture,
// and the mask brush view shown over the preview.

#include "engine/ImageProcessing.h"
#include "engine/Utils.h"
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

// A slider drag asks for many blurs; the request queue runs one at a time
// and drops the ones a newer request overtook before they started.
void MainScreenViewController::updateBluredResizedInputImage() {
    const ImageRef preview = state_.resizedInputImage;
    const ui::Slider* slider = outlets_.sliderBlurAmount;
    if (!preview || !slider) {
        state_.bluredResizedInputImage = nullptr;
        // Answers to earlier requests still on their way end on this one.
        blurRequests_.submit([this]() -> std::function<void()> {
            return [this] { state_.bluredResizedInputImage = nullptr; };
        });
        return;
    }
    const int32_t amount = int32_t(slider->doubleValue());
    blurRequests_.submit([this, preview, amount]() -> std::function<void()> {
        ImageRef blurred = engine::ImageProcessing::sharedInstance().blurImageGaussian(preview, amount);
        return [this, blurred] { state_.bluredResizedInputImage = blurred; };
    });
}

}  // namespace screen
