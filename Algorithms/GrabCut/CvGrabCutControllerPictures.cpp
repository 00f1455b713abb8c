/*
 * Turns pictures into grey levels, bright masks and polygons. levelsPicture works on platform
 * images with a rule supplied by the caller, while the matrix helpers form a chain: brightOutlines
 * traces what brightPixels thresholds from the grey of greyOf. None of them keeps state between
 * calls.
 */
#include "Algorithms/GrabCut/CvGrabCutControllerPictures.h"

#include <opencv2/imgproc.hpp>

#include "engine/Utils.h"

namespace algorithms::grabcut {

// The rule is a plain function pointer, so a lambda passed here cannot capture anything.
platform::ImageRef levelsPicture(const platform::ImageRef& image, unsigned char (*level)(const unsigned char* rgb)) {
    const engine::PixelBytes bytes = engine::Utils::sharedUtils().NSImageToCharByteArray(image);
    if (bytes.empty()) return nullptr;
    QImage out(bytes.width, bytes.height, platform::Image::kFormat);
    if (out.isNull()) return nullptr;
    for (int y = 0; y < bytes.height; ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < bytes.width; ++x) {
            const uchar v = level(bytes.pixel(x, y));
            row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = v;
            row[4 * x + 3] = 255;
        }
    }
    return platform::Image::fromQImage(out, image->size());
}

cv::Mat greyOf(const cv::Mat& rgbx) {
    cv::Mat g;
    cv::cvtColor(rgbx, g, cv::COLOR_BGR2GRAY);  // takes the fourth byte as well
    return g;
}

cv::Mat brightPixels(const cv::Mat& rgbx) {
    cv::Mat binary;
    // Pure red weighs 0.114 × 255 = 29 and pure blue 0.299 × 255 = 76, so both stay dark, as does
    // a grey of exactly 100.
    cv::threshold(greyOf(rgbx), binary, 100, 255, cv::THRESH_BINARY);
    return binary;
}

std::vector<std::vector<cv::Point>> brightOutlines(const cv::Mat& rgbx, int retrievalMode) {
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(brightPixels(rgbx), contours, retrievalMode, cv::CHAIN_APPROX_SIMPLE);
    std::vector<std::vector<cv::Point>> polygons(contours.size());
    for (size_t i = 0; i < contours.size(); ++i) cv::approxPolyDP(contours[i], polygons[i], 3.0, true);
    return polygons;
}

}  // namespace algorithms::grabcut
