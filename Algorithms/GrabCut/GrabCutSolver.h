#pragma once
// GrabCut from a rectangle, computed as cv::grabCut computes it (the same
// colour models, seeded from the thread's generator in the same order, and
// the same edge weights), but with the graph cut confined to the rectangle.
//
// Outside the rectangle every pixel is sure background. A sure pixel's tie to
// its terminal (nine times the smoothness weight) outweighs all eight of its
// neighbour links together, so no minimum cut ever moves it: the pixels
// beyond a one-pixel ring round the rectangle change nothing and are left
// out of the graph. The colour models and the contrast scale still see the
// whole picture. Each pass's cut starts from the flow of the pass before, as
// only the terminal ties change between passes. The per-pixel work is spread
// over the cores; the sums are taken in fixed stripes, so a run repeats
// exactly.

#include <opencv2/core.hpp>

namespace algorithms::grabcut {

// `rgb` is CV_8UC3. On success `labels` is the picture's CV_8U label matrix
// (sure background outside `rect`, probable background or foreground inside)
// and the models are 1×65 CV_64F in cv::grabCut's layout, as learnt for the
// last pass made. False, with the outputs untouched, when no pixel is left
// inside or outside the rectangle, the rectangle is too large to cut, or a
// colour model degenerates. Every pass is made, as a later one may still
// move a label.
bool grabCutRect(const cv::Mat& rgb, const cv::Rect& rect, int iterationCount, cv::Mat& labels, cv::Mat& bgModel,
                 cv::Mat& fgModel);

// The rectangle as cv::grabCut takes it: an origin left of or above the
// picture moves to its edge with the sides kept, and the sides are then cut
// at the far edges. Empty when nothing is left.
cv::Rect clampedAsOpenCv(const cv::Rect& rect, cv::Size size);

}  // namespace algorithms::grabcut
