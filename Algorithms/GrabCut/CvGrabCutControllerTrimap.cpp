/*
 * Builds trimaps from painted strokes and passes trimaps on to the matting.
 * autoGenerateTrimapImage draws the stroke loops into a matrix, lays the recoloured strokes over
 * it with addImageToBackgroundImage, and ends with removeOtherPixelsFromTrimapImage to get back to
 * three levels. applyBayesianMattingInImage stands apart and works on matrices supplied by the
 * caller.
 */
#include "Algorithms/GrabCut/CvGrabCutController.h"

#include <opencv2/imgproc.hpp>

#include <climits>
#include <vector>

#include "Algorithms/GrabCut/CvGrabCutControllerPictures.h"
#include "Algorithms/SharedSamplingMatting.h"
#include "engine/NSImageBitmapRep.h"
#include "platform/graphics/GraphicsContext.h"

namespace algorithms {

using platform::Color;
using platform::ImageRef;
using platform::Rect;

ImageRef CvGrabCutController::addImageToBackgroundImage(const ImageRef& background, const ImageRef& upimage,
                                                        const Rect&) const {
    if (!background || !background->isValid()) return nullptr;
    const Rect whole(platform::PointZero, background->size());
    return platform::Image::makeByDrawing(background->size(), [&](platform::GraphicsContext& ctx) {
        ctx.drawImage(*background, whole);
        if (upimage && upimage->isValid()) ctx.drawImage(*upimage, whole);
    });
}

ImageRef CvGrabCutController::autoGenerateTrimapImage(const ImageRef& image) const {
    const cv::Mat strokes = cvMatFromUIImage(image);
    if (strokes.empty()) return nullptr;

    // The loops the strokes draw: filled white, outlined with the band.
    const std::vector<std::vector<cv::Point>> polygons = grabcut::brightOutlines(strokes, cv::RETR_EXTERNAL);
    cv::Mat drawing = cv::Mat::zeros(strokes.size(), CV_8UC3);
    for (int i = 0; i < int(polygons.size()); ++i) {
        cv::drawContours(drawing, polygons, i, kTrimapInsideColor, cv::FILLED, cv::LINE_8, cv::noArray(), INT_MAX);
        // The band straddles the outline, so it must come after the fill, which would otherwise
        // cover its inner half.
        cv::drawContours(drawing, polygons, i, kTrimapBandColor, 10, cv::LINE_8, std::vector<cv::Vec4i>(), 0);
    }

    // The strokes themselves go over the drawing as grey.
    ImageRef recoloured = engine::NSImageBitmapRep::replaceColor(image, Color::black(), Color::clear());
    // Black was made clear first so that the drawing shows through between the strokes. White
    // strokes now turn grey, or they would count as the inside of a loop.
    recoloured = engine::NSImageBitmapRep::replaceColor(recoloured, Color::white(), Color::gray(128 / 255.0));
    ImageRef composite = addImageToBackgroundImage(UIImageFromCVMat(drawing), recoloured, Rect());
    return removeOtherPixelsFromTrimapImage(composite);
}

ImageRef CvGrabCutController::removeOtherPixelsFromTrimapImage(const ImageRef& image) const {
    return grabcut::levelsPicture(image, [](const unsigned char* c) -> uchar {
        // Anything between the extremes counts as undecided: (254, 255, 255) and (0, 0, 1) both
        // become 128.
        return grabcut::isWhite(c) ? 255 : (c[0] || c[1] || c[2]) ? 128 : 0;
    });
}

ImageRef CvGrabCutController::applyBayesianMattingInImage(const cv::Mat& image, const cv::Mat& maskImage) const {
    SharedSamplingMatting matting;
    // The matting reads a larger trimap over the image's area itself.
    if (!matting.setImages(image, maskImage) || !matting.computeMatte()) return nullptr;
    return UIImageFromCVMat(matting.matte);
}

}  // namespace algorithms
