/*
 * Solves the undecided pixels of a trimap for foreground colour, background colour and alpha, then
 * turns the alphas into an 8-bit matte. The constructor copies its inputs and derives the masks
 * and working images that later steps share. solve() takes the outer contour of the unsolved
 * region pass by pass, tries nine cluster pairs at each point and refines the one logLikelihood
 * ranks highest. solveColors, estimateAlpha and logLikelihood hand alpha, F and B to each other
 * through alphaMap, foregroundImage and backgroundImage at that pixel, so their order matters.
 */
#include "Algorithms/BayesianMatting.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace algorithms {

namespace {

cv::Vec3f colourAt(const cv::Mat& image, int x, int y) {
    const cv::Vec3b& c = image.at<cv::Vec3b>(y, x);
    return cv::Vec3f(c[0], c[1], c[2]);
}

// Clamped to 0..255 and truncated; a component that is not a number is 255.
uchar toByte(float v) { return std::isnan(v) ? 255 : uchar(std::clamp(v, 0.0f, 255.0f)); }

}  // namespace

BayesianMatting::BayesianMatting(const cv::Mat& image, const cv::Mat& trimapIn) {
    const bool usable = !image.empty() && image.dims == 2 && image.type() == CV_8UC3 &&
                        (trimapIn.type() == CV_8UC1 || trimapIn.type() == CV_8UC3) && trimapIn.size() == image.size();
    // trimap stays empty here, which is what solve() tests before touching any other member.
    if (!usable) return;
    sourceImage = image.clone();
    if (trimapIn.channels() == 3)
        cv::cvtColor(trimapIn, trimap, cv::COLOR_BGR2GRAY);
    else
        trimap = trimapIn.clone();
    initialise();
}

// Each value is checked on its own, and NaN fails the comparison too. Call it before solve(),
// because pixels already solved are not visited again.
void BayesianMatting::setParameters(int maxSamples, double sigma, double cameraSigma) {
    if (maxSamples >= 1) this->maxSamples = maxSamples;
    if (sigma > 0) this->sigma = sigma;
    if (cameraSigma > 0) this->cameraSigma = cameraSigma;
}

void BayesianMatting::initialise() {
    const cv::Size size = trimap.size();
    foregroundImage = cv::Mat::zeros(size, CV_8UC3);
    backgroundImage = cv::Mat::zeros(size, CV_8UC3);
    foregroundMask = trimap == 255;
    backgroundMask = trimap == 0;
    // Comparisons yield 255 or 0 per byte, so the bitwise operators act as logical ones.
    unknownMask = ~(foregroundMask | backgroundMask);
    alphaMap = cv::Mat::zeros(size, CV_32F);
    // Undecided pixels stay black in both images until solveColors writes them. The two known
    // masks never grow, so solved colours are not gathered as samples.
    sourceImage.copyTo(foregroundImage, foregroundMask);
    sourceImage.copyTo(backgroundImage, backgroundMask);
    // A clone, since solve() clears this mask pixel by pixel and a plain assignment would share
    // the data with unknownMask.
    unsolvedMask = unknownMask.clone();
}

std::vector<cv::Point> BayesianMatting::boundaryPoints(const cv::Mat& mask) {
    // The contour tracer treats the outermost frame as empty, which would
    // leave undecided pixels on the image border unsolved at alpha 0 (read
    // as background even inside the subject); a frame of zeros around the
    // mask lets them be peeled and solved like the rest.
    cv::Mat framed;
    cv::copyMakeBorder(mask, framed, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    std::vector<std::vector<cv::Point>> contours;
    // The offset of -1 undoes the added frame. Only outer contours are traced, so the rim of a
    // hole in the region does not start a front of its own.
    cv::findContours(framed, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE, cv::Point(-1, -1));
    std::vector<cv::Point> points;
    for (const auto& contour : contours) points.insert(points.end(), contour.begin(), contour.end());
    return points;
}

cv::Mat BayesianMatting::solve() {
    std::printf("Starting to solve\n");
    if (trimap.empty()) return {};
    ClusterMats meanF, inverseF, meanB, inverseB;
    for (int k = 0; k < 3; ++k) {
        meanF[k].create(3, 1, CV_32F);
        meanB[k].create(3, 1, CV_32F);
        inverseF[k].create(3, 3, CV_32F);
        inverseB[k].create(3, 3, CV_32F);
    }
    std::printf("Starting iterations\n");
    int bi = 0, bj = 0;  // the pair chosen most recently
    // Each pass clears at least one pixel of a nonempty mask, so the loop ends.
    for (std::vector<cv::Point> pass; !(pass = boundaryPoints(unsolvedMask)).empty();) {
        std::printf("Solve %d pixels\n", int(pass.size()));
        for (const cv::Point& p : pass) {
            clusterSamples(p.x, p.y, meanF, inverseF, meanB, inverseB);
            // With the default camera noise of 5, a squared colour residual of 50000 alone costs
            // 0.5 * 50000 / 25 = 1000. If no pair scores above the floor, bi and bj keep the
            // previous pixel's choice.
            float best = -1000;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    // estimateAlpha overwrites the pixel's alpha, so it is seeded again for each
                    // pair; otherwise a pair would start from the last one's result.
                    initialAlpha(p.x, p.y, unsolvedMask);
                    for (int n = 0; n < 3; ++n) {
                        solveColors(p.x, p.y, meanF[i], inverseF[i], meanB[j], inverseB[j]);
                        estimateAlpha(p.x, p.y);
                    }
                    const float score = logLikelihood(p.x, p.y, meanF[i], inverseF[i], meanB[j], inverseB[j]);
                    if (score > best) {
                        best = score;
                        bi = i;
                        bj = j;
                    }
                }
            // The maps now hold the last pair tried, not the best, so the winner is run again from
            // a fresh seed.
            initialAlpha(p.x, p.y, unsolvedMask);
            for (int n = 0; n < 5; ++n) {
                std::fflush(stdout);
                solveColors(p.x, p.y, meanF[bi], inverseF[bi], meanB[bj], inverseB[bj]);
                estimateAlpha(p.x, p.y);
            }
            // Cleared at once, so later points of the same pass can already use this alpha.
            unsolvedMask.at<uchar>(p) = 0;
        }
    }
    cv::Mat matte;
    alphaMap.convertTo(matte, CV_8U, 255, 0);
    // alphaMap is never written at known foreground pixels and holds 0 there; the mask sets them
    // to 255.
    cv::bitwise_or(matte, foregroundMask, matte);
    return matte;
}

// Averages alpha over the 3x3 window, clipped to the image, where the mask is zero; with no such
// pixel the seed is 0.
void BayesianMatting::initialAlpha(int x, int y, const cv::Mat& mask) {
    float sum = 0;
    int count = 0;
    for (int y2 = std::max(0, y - 1); y2 <= std::min(mask.rows - 1, y + 1); ++y2)
        for (int x2 = std::max(0, x - 1); x2 <= std::min(mask.cols - 1, x + 1); ++x2)
            if (mask.at<uchar>(y2, x2) == 0) {
                sum += alphaMap.at<float>(y2, x2);
                ++count;
            }
    alphaMap.at<float>(y, x) = count ? sum / float(count) : 0.0f;
}

// With alpha held fixed, the best F and B satisfy six linear equations: unknowns 0 to 2 are F, 3
// to 5 are B. The cluster priors fill the diagonal blocks and the camera term couples F and B
// channel by channel. For alpha 0.5 and camera noise 5, s is 0.04 and each camera entry is 0.25 *
// 0.04 = 0.01.
void BayesianMatting::solveColors(int x, int y, const cv::Mat& meanF, const cv::Mat& inverseF, const cv::Mat& meanB,
                                  const cv::Mat& inverseB) {
    const float a = alphaMap.at<float>(y, x);
    const cv::Vec3f C = colourAt(sourceImage, x, y);
    const float s = float(1.0 / (cameraSigma * cameraSigma));
    const cv::Matx33f iF(inverseF.ptr<float>()), iB(inverseB.ptr<float>());
    const cv::Matx31f mF(meanF.ptr<float>()), mB(meanB.ptr<float>());
    const cv::Matx31f bF = iF * mF, bB = iB * mB;
    cv::Matx66f A;
    cv::Matx61f b;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            A(r, c) = iF(r, c);
            A(r + 3, c + 3) = iB(r, c);
        }
        A(r, r) += a * a * s;
        A(r, r + 3) = A(r + 3, r) = a * (1 - a) * s;
        A(r + 3, r + 3) += (1 - a) * (1 - a) * s;
        b(r) = bF(r) + C[r] * a * s;
        b(r + 3) = bB(r) + C[r] * (1 - a) * s;
    }
    const cv::Matx61f solution = A.solve(b, cv::DECOMP_LU);
    cv::Vec3b& F = foregroundImage.at<cv::Vec3b>(y, x);
    cv::Vec3b& B = backgroundImage.at<cv::Vec3b>(y, x);
    for (int k = 0; k < 3; ++k) {
        F[k] = toByte(solution(k));
        B[k] = toByte(solution(k + 3));
    }
}

// Projects C onto the line from B to F. With C = 100, F = 200 and B = 50 in every channel, alpha
// is 50 * 150 / (150 * 150), about 0.33.
float BayesianMatting::estimateAlpha(int x, int y) {
    const cv::Vec3b &C = sourceImage.at<cv::Vec3b>(y, x), &F = foregroundImage.at<cv::Vec3b>(y, x),
                    &B = backgroundImage.at<cv::Vec3b>(y, x);
    int numerator = 0, denominator = 0;
    for (int k = 0; k < 3; ++k) {
        numerator += (C[k] - B[k]) * (F[k] - B[k]);
        denominator += (F[k] - B[k]) * (F[k] - B[k]);
    }
    double a = double(numerator) / double(denominator);
    a = std::isnan(a) ? 1.0 : std::min(a, 1.0);  // F = B explains any colour: alpha 1
    a = std::max(a, 0.0);
    alphaMap.at<float>(y, x) = float(a);
    return float(a);
}

float BayesianMatting::logLikelihood(int x, int y, const cv::Mat& meanF, const cv::Mat& inverseF,
                                     const cv::Mat& meanB, const cv::Mat& inverseB) const {
    const float a = alphaMap.at<float>(y, x);
    const cv::Vec3f F = colourAt(foregroundImage, x, y), B = colourAt(backgroundImage, x, y),
                    C = colourAt(sourceImage, x, y);
    const cv::Matx31f dF = cv::Matx31f(F.val) - cv::Matx31f(meanF.ptr<float>()),
                      dB = cv::Matx31f(B.val) - cv::Matx31f(meanB.ptr<float>());
    const float qF = (dF.t() * cv::Matx33f(inverseF.ptr<float>()) * dF)(0);
    const float qB = (dB.t() * cv::Matx33f(inverseB.ptr<float>()) * dB)(0);
    const cv::Vec3f r = C - a * F - (1 - a) * B;
    const double r2 = double(r[0]) * r[0] + double(r[1]) * r[1] + double(r[2]) * r[2];
    // Constant terms are left out, so scores only serve to compare pairs. A residual of 10 in one
    // channel costs 0.5 * 100 / 25 = 2 at the default noise.
    return float(-0.5 * r2 / (cameraSigma * cameraSigma) - 0.5 * qF - 0.5 * qB);
}

}  // namespace algorithms
