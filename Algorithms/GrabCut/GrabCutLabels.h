#pragma once
// What both GrabCut drivers share: the working image, a rectangle GrabCut
// can take, one guarded GrabCut run, and the FocusMask picture of labels.

#include <opencv2/core.hpp>

#include "platform/Geometry.h"
#include "platform/Image.h"

namespace algorithms::grabcut {

// Rows and columns of a size in points, truncated; empty for a side under
// one point or beyond what an image can have.
cv::Size matrixSize(platform::Size size);

// The image as GrabCut reads it: CV_8UC3, bytes R, G, B, point size
// (truncated). Empty for an image without pixels.
cv::Mat workingImage(const platform::ImageRef& image);

// Each side truncated towards zero; a rectangle that is not finite is empty.
cv::Rect truncatedRect(const platform::Rect& rect);

// `rect` clamped to an image of `size` as cv::grabCut clamps it. One that
// would cover the whole image is kept a pixel in from the border, so
// background samples remain. Empty when a side under `minSide` is left.
cv::Rect usableRect(const cv::Rect& rect, cv::Size size, int minSide);

// cv::grabCut with OpenCV's refusals (no background or foreground samples,
// mismatched labels) reported as false instead of thrown.
bool runGrabCut(const cv::Mat& image, cv::Mat& labels, const cv::Rect& rect, cv::Mat& bgModel,
                cv::Mat& fgModel, int iterationCount, int mode);

// CV_8UC4 of the size: labels 0 and 2 white, 1 and 3 black (bytes 0, 0, 0,
// 255), other values all zero. Labels are read by row and column; where the
// size reaches past the label matrix the pixels are background (white).
cv::Mat resultPixels(platform::Size size, const cv::Mat& labels);

// The FocusMask picture of the labels at exactly `size` points; none for an
// empty size.
platform::ImageRef focusMask(platform::Size size, const cv::Mat& labels);

}  // namespace algorithms::grabcut
