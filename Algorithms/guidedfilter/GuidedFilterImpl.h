#pragma once
// The two forms behind GuidedFilter: a grey guide and a colour guide. Both
// work in 32-bit float (64-bit for a 64-bit guide) and take the window side
// 2r + 1, not the radius.

#include <opencv2/core.hpp>

namespace algorithms {

class GuidedFilterImpl {
public:
    virtual ~GuidedFilterImpl() = default;
    // p brought to the working depth, each channel filtered, merged, and
    // converted to `depth` (-1: p's depth as passed in). p has the guide's size.
    cv::Mat apply(const cv::Mat& p, int depth) const;
    cv::Size guideSize() const { return size; }

protected:
    // One channel at workDepth in, one channel at workDepth out. p is the
    // callee's to write over (apply hands it a matrix of its own).
    virtual cv::Mat filterChannel(cv::Mat p) const = 0;

    int workDepth = CV_32F;
    cv::Size size;
};

class GuidedFilterMono : public GuidedFilterImpl {
public:
    GuidedFilterMono(const cv::Mat& I, int windowSide, double eps);

protected:
    cv::Mat filterChannel(cv::Mat p) const override;

private:
    int windowSide;
    double eps;
    cv::Mat guide;
    cv::Mat guideMean;
    cv::Mat guideVariance;  // without eps
};

class GuidedFilterColor : public GuidedFilterImpl {
public:
    GuidedFilterColor(const cv::Mat& I, int windowSide, double eps);

protected:
    cv::Mat filterChannel(cv::Mat p) const override;

private:
    cv::Mat guideChannels[3];
    int windowSide;
    double eps;
    cv::Mat channelMean0, channelMean1, channelMean2;
    // The inverse of each window's guide covariance with eps on its diagonal.
    cv::Mat inverse00, inverse01, inverse02, inverse11, inverse12, inverse22;
};

// Normalised k × k box mean, mirrored at the border without repeating the
// edge pixel; same size, type and channel count as X.
cv::Mat boxMean(const cv::Mat& X, int k);
// X itself when it already has the depth, else X converted (scale 1, offset 0).
cv::Mat convertToDepth(const cv::Mat& X, int depth);

}  // namespace algorithms
