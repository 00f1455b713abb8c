/*
 * Runs interactive GrabCut on the controller's working state, next to picture operations that
 * leave that state alone. Strokes go through maskLabel into the labels and two mark layers,
 * nextIteration refines the labels in place, and getImage and getSaveImage draw from the labels
 * and the working image. setImage has to come first: with empty matrices, marks and steps change
 * no labels and there is no picture to return. The other operations mostly convert a picture to a
 * matrix, run OpenCV on it and convert the result back.
 */
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "Algorithms/GrabCut/CvGrabCutController.h"
#include "Algorithms/GrabCut/CvGrabCutControllerPictures.h"
#include "Algorithms/GrabCut/GrabCutLabels.h"
#include "Algorithms/SharedSamplingMatting.h"
#include "engine/Utils.h"
#include "platform/graphics/GraphicsContext.h"

namespace algorithms {

using grabcut::isBlack;
using grabcut::isWhite;
using grabcut::levelsPicture;
using platform::ImageRef;

cv::Mat gGrayCanvas;

namespace {

// A point far outside any image stays outside without overflowing an int.
int workingCoordinate(double v) { return int(std::clamp(v * 0.5, -1e6, 1e6)); }

}  // namespace

void CvGrabCutController::maskLabel(platform::Point point, bool foreground) {
    dumpMask();
    if (mask.empty() || !std::isfinite(point.x) || !std::isfinite(point.y)) return;
    // Coordinates are halved and truncated, so the point (101, 40) marks around working pixel (50,
    // 20).
    const cv::Point p(workingCoordinate(point.x), workingCoordinate(point.y));
    // Each mark writes both layers, one with 1 and the other with 0, so the newest mark wins and
    // no pixel carries both tints.
    cv::circle(fgdPxls, p, 3, cv::Scalar(foreground ? 1 : 0), cv::FILLED, cv::LINE_8);
    cv::circle(bgdPxls, p, 3, cv::Scalar(foreground ? 0 : 1), cv::FILLED, cv::LINE_8);
    // GrabCut moves only the probable labels, so these definite ones bind later steps even after
    // the mark layers are cleared.
    cv::circle(mask, p, 3, cv::Scalar(foreground ? cv::GC_FGD : cv::GC_BGD), cv::FILLED, cv::LINE_8);
    dumpMask();
}

void CvGrabCutController::nextIteration() {
    // exchange tests and sets the flag in one atomic operation. With a separate test and set, two
    // overlapping calls could both get through and write the same labels and models.
    if (processing_.exchange(true)) return;
    dumpInfo();
    // The colour models need both foreground and background labels; a step
    // OpenCV refuses is skipped.
    if (!mask.empty() && grabcut::runGrabCut(inputImage, mask, rect, bgdModel, fgdModel, 1,
                                             initialized ? cv::GC_EVAL : cv::GC_INIT_WITH_MASK)) {
        // Set only after a successful run, so a refused first step is tried again with
        // GC_INIT_WITH_MASK. GC_EVAL relies on models that an earlier run has filled.
        initialized = true;
        dumpInfo();
        iterCount_ += 1;
        bgdPxls.setTo(0);
        fgdPxls.setTo(0);
    }
    setProcessing(false);
}

// GC_FGD is 1 and GC_PR_FGD is 3, while the background labels are 0 and 2, so the lowest bit tells
// them apart.
cv::Mat CvGrabCutController::getBinMask(const cv::Mat& labels) const { return labels & 1; }

ImageRef CvGrabCutController::getImage() const {
    if (inputImage.empty()) return nullptr;
    cv::Mat R;
    if (initialized) {
        R = cv::Mat::zeros(inputImage.size(), inputImage.type());
        inputImage.copyTo(R, getBinMask(mask));
    } else {
        // The copy is needed because the tints and the outline are drawn into R. Sharing the
        // pixels would paint them into the image that the next step reads.
        R = inputImage.clone();
    }
    mFG.copyTo(R, fgdPxls);
    mBG.copyTo(R, bgdPxls);
    // cv::rectangle includes both corners, hence the minus one: x = 1 with width 8 covers columns
    // 1 to 8.
    cv::rectangle(R, rect.tl(), cv::Point(rect.x + rect.width - 1, rect.y + rect.height - 1), kRectOutlineColor, 2,
                  cv::LINE_8);
    return UIImageFromCVMat(R);
}

ImageRef CvGrabCutController::getSaveImage() const {
    if (inputImage.empty()) return nullptr;
    if (!initialized) return UIImageFromCVMat(inputImage);
    const cv::Mat foregroundLabels = getBinMask(mask);
    cv::Mat colour = cv::Mat::zeros(inputImage.size(), inputImage.type());
    cv::Mat alpha = cv::Mat::zeros(inputImage.size(), CV_8U);
    inputImage.copyTo(colour, foregroundLabels);
    m255.copyTo(alpha, foregroundLabels);
    cv::Mat rgba;
    cv::merge(std::vector<cv::Mat>{colour, alpha}, rgba);
    // The bridge skips the fourth byte: an opaque cut-out, black outside.
    return UIImageFromCVMat(rgba);
}

ImageRef CvGrabCutController::getBWMaskImage(const ImageRef& image) const {
    if (!image || !image->isValid()) return nullptr;
    const platform::Size size = image->size();
    // The mask over opaque white, so transparent pixels read as white.
    const ImageRef composite = platform::Image::makeByDrawing(size, [&](platform::GraphicsContext& ctx) {
        ctx.setFillColor(platform::Color::white());
        ctx.fillRect(platform::Rect(platform::PointZero, size));
        ctx.drawImage(*image, platform::Rect(platform::PointZero, size));
    });
    if (!composite) return nullptr;
    // Only exact black turns white. A soft edge pixel such as (1, 1, 1) ends black, which keeps
    // the result to two levels before scaling.
    const ImageRef inverted =
        levelsPicture(composite, [](const unsigned char* c) -> uchar { return isBlack(c) ? 255 : 0; });
    if (!inverted) return nullptr;
    return engine::Utils::sharedUtils().scaleImage(inverted,
                                                   platform::Size(2 * size.width, 2 * size.height));
}

ImageRef CvGrabCutController::removeOtherPixelsFromBlacknWhiteImage(const ImageRef& image) const {
    return levelsPicture(image, [](const unsigned char* c) -> uchar { return isWhite(c) ? 255 : 0; });
}

ImageRef CvGrabCutController::removeSmallContoursFromImage(const ImageRef& image) const {
    const cv::Mat m = cvMatFromUIImage(image);
    if (m.empty()) return nullptr;
    cv::Mat g = grabcut::brightPixels(m);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(g, contours, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    // One at a time, so holes (contours too) are filled rather than cut out.
    cv::Mat D = cv::Mat::zeros(g.size(), CV_8UC3);
    for (int i = 0; i < int(contours.size()); ++i)
        cv::drawContours(D, contours, i, cv::Scalar(255, 0, 0), cv::FILLED, cv::LINE_8, cv::noArray(), INT_MAX);
    return UIImageFromCVMat(D);
}

ImageRef CvGrabCutController::autoSegmentFindObjectsInImage(const ImageRef& image) const {
    const cv::Mat m = cvMatFromUIImage(image);
    if (m.empty()) return nullptr;
    cv::Mat bright, opened, sureBackground;
    // Otsu's method picks the threshold from the grey histogram, so the 0 passed here has no
    // effect.
    cv::threshold(grabcut::greyOf(m), bright, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    // Two rounds with a 3 × 3 square act like one 5 × 5 opening: away from the border, bright
    // detail narrower than 5 pixels disappears and cannot seed an object.
    cv::morphologyEx(bright, opened, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)),
                     cv::Point(-1, -1), 2);
    cv::morphologyEx(bright, sureBackground, cv::MORPH_DILATE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(21, 21)));
    sureBackground = ~sureBackground;  // no bright pixel within 10 pixels
    cv::Mat distance, cores;
    cv::distanceTransform(opened, distance, cv::DIST_L2, 5, CV_32F);
    // Depth is scaled by the deepest point in the whole picture. If that is 40 pixels, an object
    // at most 15 deep reaches only 0.375 and gets no core of its own from the 0.5 threshold below.
    cv::normalize(distance, distance, 0, 1, cv::NORM_MINMAX);
    cv::threshold(distance, distance, 0.5, 1, cv::THRESH_BINARY);
    distance.convertTo(cores, CV_8U);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(cores, contours, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    cv::Mat markers = cv::Mat::zeros(distance.size(), CV_32S);
    // Markers follow watershed's convention: 1 is sure background, numbers from 2 are the cores,
    // and 0 is undecided ground to be flooded from the others.
    markers.setTo(1, sureBackground);
    for (int i = 0; i < int(contours.size()); ++i)
        cv::drawContours(markers, contours, i, cv::Scalar(i + 2), cv::FILLED, cv::LINE_8);
    cv::Mat openedColour;
    cv::cvtColor(opened, openedColour, cv::COLOR_GRAY2BGR);
    cv::watershed(openedColour, markers);
    cv::Mat levels;
    markers.convertTo(levels, CV_8U);  // watershed lines (-1) become 0
    // With two cores, the values 0 to 3 spread out to 0, 85, 170 and 255.
    cv::normalize(levels, levels, 0, 255, cv::NORM_MINMAX);
    return UIImageFromCVMat(levels);
}

ImageRef CvGrabCutController::mergeImageWithMask(const ImageRef& image, const ImageRef& blurImage,
                                                 const ImageRef& mask) const {
    const cv::Mat sharp = cvMatFromUIImage(image), blurred = cvMatFromUIImage(blurImage), m = cvMatFromUIImage(mask);
    // A missing blur or mask gives a 0 × 0 matrix, so the size comparisons reject it too.
    if (sharp.empty() || blurred.size() != sharp.size() || m.size() != sharp.size()) return nullptr;
    cv::Mat s, b, weight;
    sharp.convertTo(s, CV_32F);
    blurred.convertTo(b, CV_32F);
    m.convertTo(weight, CV_32F, 1.0 / 255);
    // Scalar::all is needed, as a bare 1 would be subtracted from in the first channel only. For a
    // mask value of 51 the weight is 0.2, so blurred 200 and sharp 100 give 40 + 80 = 120.
    const cv::Mat blended = b.mul(weight) + s.mul(cv::Scalar::all(1) - weight);
    cv::Mat result;
    blended.convertTo(result, CV_8U);
    return UIImageFromCVMat(result);
}

ImageRef CvGrabCutController::applyMattingInImage(const char* image, const char* maskImage, const char*,
                                                  const char*) const {
    if (!image || !maskImage) return nullptr;
    SharedSamplingMatting matting;
    // A file that cannot be read leaves the matting without a matte.
    matting.readImage(image);
    matting.readTrimap(maskImage);
    matting.computeMatte();
    return matting.matte.empty() ? nullptr : UIImageFromCVMat(matting.matte);
}

ImageRef CvGrabCutController::seamlessCloneImage(const ImageRef&, const ImageRef&) const { return nullptr; }

cv::Scalar hsvToBgrScalar(int h, int s, int v) {
    const double value = std::clamp(v, 0, 255) / 255.0;
    auto scaled = [](double c) { return double(std::clamp(int(c * 255), 0, 255)); };
    if (s <= 0) return cv::Scalar(scaled(value), scaled(value), scaled(value), 0);
    const double hue = std::clamp(h, 0, 255) / 255.0;
    // Hue 255 would give sector 6, one past the six rows of the table, so it wraps to sector 0. At
    // full saturation and value both ends of the range therefore give (0, 0, 255), red.
    const double sector = hue >= 1 ? 0 : hue * 6;
    const double f = sector - std::floor(sector), saturation = std::min(s, 255) / 255.0;
    const double p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
    double bgr[6][3] = {{p, t, value}, {p, value, q}, {t, value, p}, {value, q, p}, {value, p, t}, {q, p, value}};
    const double* c = bgr[int(sector)];
    return cv::Scalar(scaled(c[0]), scaled(c[1]), scaled(c[2]), 0);
}

void fillGrayCanvas(const cv::Mat& matrix) { gGrayCanvas = cv::Mat(matrix.size(), CV_8UC3, cv::Scalar::all(128)); }

}  // namespace algorithms
