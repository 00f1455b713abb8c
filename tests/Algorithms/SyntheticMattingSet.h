#pragma once
// A small synthetic alpha-matting set with known alpha: a soft disc, a
// blurred blob and thin hair-like strands composited over flat, gradient and
// noisy backgrounds, with trimaps made by dilating the soft region. Shared by
// the matting tests and the benchmarks. Everything is deterministic.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace testing_support {

enum class MattingShape { SoftDisc, BlurredBlob, Strands };
enum class MattingBackground { Flat, Gradient, Noisy };

struct MattingCase {
    std::string name;
    cv::Mat image;   // CV_8UC3, B, G, R (as cv::imread gives it)
    cv::Mat trimap;  // CV_8U: 255 foreground, 128 unknown, 0 background
    cv::Mat alpha;   // CV_64F, 0..1: the truth
};

// The soft region (0 < alpha < 1 once quantised to 8 bits) dilated by
// `dilation` pixels is unknown; elsewhere alpha ≥ 0.5 is foreground.
// Shapes scale with the size (defined at 160 × 120).
MattingCase makeMattingCase(MattingShape shape, MattingBackground background, int dilation,
                            cv::Size size = cv::Size(160, 120));
// A trimap whose unknown band is the pixels within halfWidth of the
// alpha = 0.5 edge.
cv::Mat bandTrimap(const cv::Mat& alpha, int halfWidth);

// Case names "<disc|blob|strands>-<flat|gradient|noisy>-<3|8|15>".
std::vector<std::string> syntheticMattingCaseNames();
// The case of a name above; an empty case for an unknown name.
MattingCase syntheticMattingCase(const std::string& name, cv::Size size = cv::Size(160, 120));

// Errors over the unknown pixels of the trimap; the estimate is CV_8U
// (0..255) or CV_64F (0..1). SAD sums |Δα| with α in 0..1.
struct MattingError {
    double sad = 0;
    double mse = 0;
    int unknownPixels = 0;
};
MattingError mattingError(const cv::Mat& estimate, const cv::Mat& truth, const cv::Mat& trimap);

// Baselines: each unknown pixel takes the label of the nearest known pixel;
// each unknown pixel is 0.5. Both CV_64F.
cv::Mat nearestKnownLabelMatte(const cv::Mat& trimap);
cv::Mat halfAlphaMatte(const cv::Mat& trimap);

}  // namespace testing_support
