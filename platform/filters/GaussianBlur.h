#pragma once
// Gaussian blur of float RGBA pixels, the kernel behind "CIGaussianBlur".
//
// Standard deviations below 3 use the sampled kernel out to 4σ directly;
// larger ones the fourth-order recursive approximation of Deriche (two
// second-order sections run forward and backward), whose cost per pixel
// does not grow with σ. Both run across the dispatch pool.

#include <opencv2/core.hpp>

namespace platform::filters {

// Blurs CV_32FC4 pixels (any row step) of src into dst, of the same size
// (dst may be src itself); pixels past the edges read as the nearest edge
// pixel. For sigma ≤ 0 dst becomes a copy of src.
void gaussianBlur(const cv::Mat& src, cv::Mat& dst, double sigma);
inline void gaussianBlurInPlace(cv::Mat& pixels, double sigma) { gaussianBlur(pixels, pixels, sigma); }

// How many pixels beyond a region a blur of sigma must read to be exact
// there (within the approximation).
int gaussianMargin(double sigma);

}  // namespace platform::filters
