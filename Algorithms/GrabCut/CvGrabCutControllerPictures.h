#pragma once
// Pixel rules the controller's picture operations share.

#include <opencv2/core.hpp>

#include <vector>

#include "platform/Image.h"

namespace algorithms::grabcut {

// An opaque grey picture of the image's pixel and point size, each pixel's
// level taken from its first three bytes (R, G, B). None for an image
// without pixels.
platform::ImageRef levelsPicture(const platform::ImageRef& image, unsigned char (*level)(const unsigned char* rgb));

inline bool isWhite(const unsigned char* rgb) { return rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255; }
inline bool isBlack(const unsigned char* rgb) { return rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0; }

// Grey of a matrix of R, G, B (and a fourth byte) as stored. OpenCV's BGR
// weights fall on R, G, B in reverse, so pure green strokes read about 150.
cv::Mat greyOf(const cv::Mat& rgbx);
// 255 where that grey is above 100, 0 elsewhere.
cv::Mat brightPixels(const cv::Mat& rgbx);
// The outlines of the bright pixels found with the contour retrieval mode,
// each approximated to within 3 pixels as a closed polygon, in the order
// they are found.
std::vector<std::vector<cv::Point>> brightOutlines(const cv::Mat& rgbx, int retrievalMode);

}  // namespace algorithms::grabcut
