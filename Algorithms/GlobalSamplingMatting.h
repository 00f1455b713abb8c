#pragma once
// Alpha matting by global sampling: every undecided pixel of a trimap picks
// one foreground and one background sample out of the known regions'
// boundary pixels (plus random known pixels) by a randomised search over
// sample pairs: propagation between neighbours and random search in the
// samples' brightness order. Images are 8-bit, three channels in any order;
// trimaps 8-bit, one channel: 255 foreground, 0 background, 128 undecided.
// A pixel is (x, y) = (column, row).

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace algorithms {

// The current best pair of one pixel.
struct SamplePair {
    int32_t foregroundIndex = 0;
    int32_t backgroundIndex = 0;
    float foregroundDistance = 0;  // to the nearest foreground sample
    float backgroundDistance = 0;
    float cost = 0;
    float alpha = 0;
};

// Lets undecided pixels join a neighbouring known region when their colours
// are close, over `passes` passes of growing reach (1, 2, ...) and shrinking
// tolerance (passes, passes - 1, ...), then narrows both known regions by
// one erosion. Only 128 is undecided; 254 and 1 join 255 and 0 after the
// first pass, and any other value becomes 128 in the erosion, so afterwards
// the trimap holds only 0, 128 and 255. A no-op for an image or trimap of
// another type or size.
void expandKnownRegions(cv::InputArray image, cv::Mat& trimap, int passes);

// Writes foreground colour (CV_8UC3), alpha and, if asked for, confidence
// (CV_8U) for every pixel. Repeatable: the random choices come from an
// engine of the call's own, seeded alike every time. Known pixels copy the
// trimap; when one kind of sample is missing, undecided pixels take the kind
// that exists (alpha 255 or 0; 0 when neither does) with confidence 0.
// Pixels of values other than 0, 128 and 255 are skipped: black, alpha 0,
// confidence 0. The outputs are released for an image or trimap of another
// type or size.
void globalSamplingMatting(cv::InputArray image, cv::InputArray trimap, cv::Mat& foreground, cv::Mat& alpha,
                           cv::OutputArray confidence = cv::noArray());

// Points of value v (0 or 255) off the outermost rows and columns with an
// upper, lower, left or right neighbour of 128; x outer, y inner.
std::vector<cv::Point> collectBoundaryPixels(const cv::Mat& trimap, int v);
// True when image(p)'s channel sum is below image(q)'s.
bool intensityLess(const cv::Mat& image, cv::Point p, cv::Point q);
// Euclidean distance to the nearest point; about 46340.95 for an empty list.
float distanceToNearest(const std::vector<cv::Point>& points, cv::Point p);
// The alpha that best explains I between B and F, clamped to 0..1.
float alphaForPair(const cv::Vec3b& F, const cv::Vec3b& B, const cv::Vec3b& I);
// Distance of I from alpha F + (1 - alpha) B.
float colorFitError(const cv::Vec3b& F, const cv::Vec3b& B, const cv::Vec3b& I, float alpha);

}  // namespace algorithms
