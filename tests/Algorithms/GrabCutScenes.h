#pragma once
// Synthetic photographs for the GrabCut tests: textured objects with their
// own colour distribution on a textured background of other colours.

#include <opencv2/core.hpp>

#include <vector>

#include "platform/Image.h"

namespace grabcut_scenes {

struct Object {
    cv::Point center;
    cv::Size axes;  // ellipse half-axes
};

struct Scene {
    platform::ImageRef image;
    cv::Mat truth;  // CV_8U, 255 inside the objects
};

// A w×h picture (one pixel per point) with the objects drawn in orange tones
// over a striped green ground; the noise is seeded, so scenes repeat.
Scene makeScene(int w, int h, const std::vector<Object>& objects);

// 255 where the FocusMask picture is dark (foreground), as a CV_8U matrix.
cv::Mat foregroundOf(const platform::ImageRef& focusMask);
double intersectionOverUnion(const cv::Mat& a, const cv::Mat& b);

}  // namespace grabcut_scenes
