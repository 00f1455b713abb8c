#pragma once
// Edge-preserving smoothing: in every (2r + 1)² window the output is a linear
// function of the guide, fitted to the input by least squares regularised by
// eps. A grey guide fits one slope, a three-channel guide one per channel.
// The guide's statistics are computed once; the filter may then be applied
// to any number of inputs of the guide's size, from several threads at once.

#include <opencv2/core.hpp>

#include <memory>

namespace algorithms {

class GuidedFilterImpl;

class GuidedFilter {
public:
    // Throws cv::Exception for an empty guide, a guide with neither 1 nor 3
    // channels, or a negative radius. eps is in squared units of the guide's
    // values (0..255 for an 8-bit guide); eps at or below a tiny floor
    // relative to the guide's range (0 included) is raised to that floor, so
    // flat windows never divide by zero.
    GuidedFilter(const cv::Mat& I, int r, double eps);
    ~GuidedFilter();
    GuidedFilter(const GuidedFilter&) = delete;
    GuidedFilter& operator=(const GuidedFilter&) = delete;

    // p filtered channel by channel (any channel count), at the output depth
    // (-1: p's own depth; integer depths are rounded and saturated). Empty
    // for an empty p, a p of another width or height than the guide, or an
    // unknown depth.
    cv::Mat apply(const cv::Mat& p, int depth = -1) const;

private:
    std::unique_ptr<GuidedFilterImpl> implementation;
};

// One-shot form: a GuidedFilter of (I, r, eps) applied once to p.
cv::Mat applyGuidedFilter(const cv::Mat& I, const cv::Mat& p, int r, double eps, int depth = -1);

}  // namespace algorithms
