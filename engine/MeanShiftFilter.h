#pragma once
// The mean-shift filtering of an 8-bit three-channel picture, pixel for
// pixel what cv::pyrMeanShiftFiltering gives, with the pixels of each
// pyramid level shared out across the cores. Each pixel's walk reads the
// level's source and writes only that pixel, so rows can go in any order;
// the sums of a walk are of whole numbers, taken in any order alike.

#include <opencv2/core.hpp>

namespace engine {

// As cv::pyrMeanShiftFiltering(src, dst, spatialRadius, colourRadius,
// maxLevel, termination): src CV_8UC3, dst made of its size and type.
// Throws cv::Exception where OpenCV's filter would.
void pyrMeanShiftFilteringInParallel(const cv::Mat& src, cv::Mat& dst, double spatialRadius, double colourRadius,
                                     int maxLevel, cv::TermCriteria termination);

}  // namespace engine
