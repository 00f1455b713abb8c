#pragma once
// A small synthetic matting set with known alpha: a soft disc, a blurred
// blob and thin hair-like strands, composited over flat, gradient and noisy
// backgrounds, with trimaps made by dilating the soft region by 3, 8 or 15
// pixels. Images are CV_8UC3 (B, G, R), trimaps and alphas CV_8U (trimap
// 255 / 128 / 0, alpha 255 = foreground).

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace testing_support {

enum class MattingShape { SoftDisc, BlurredBlob, HairStrands };
enum class MattingBackground { Flat, Gradient, Noisy };

struct MattingCase {
    std::string name;  // e.g. "disc/noisy/8"
    cv::Mat image;
    cv::Mat trimap;
    cv::Mat alpha;  // the truth
};

// One case; the same arguments always give the same pixels.
MattingCase makeMattingCase(MattingShape shape, MattingBackground background, int dilation,
                            cv::Size size = cv::Size(160, 120));
// Every shape × background × dilation (3, 8, 15).
std::vector<MattingCase> syntheticMattingSet(cv::Size size = cv::Size(160, 120));

// Errors over the trimap's undecided pixels, alpha in 0..1: the sum of
// absolute differences and the mean squared difference.
struct MatteError {
    double sad = 0;
    double mse = 0;
};
MatteError matteError(const cv::Mat& estimate, const cv::Mat& truth, const cv::Mat& trimap);

// Baselines: every undecided pixel takes the label of the nearest known
// pixel, or one half.
cv::Mat nearestKnownLabelMatte(const cv::Mat& trimap);
cv::Mat halfAlphaMatte(const cv::Mat& trimap);

}  // namespace testing_support
