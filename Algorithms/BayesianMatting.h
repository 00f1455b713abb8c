#pragma once
// Bayesian alpha matting: every undecided pixel of a trimap is solved for a
// foreground colour F, a background colour B and an opacity alpha with
// C = alpha F + (1 - alpha) B, under Gaussian colour priors clustered from
// the nearest known pixels and a camera-noise term. The undecided region is
// peeled from its outer boundary inwards, so solved pixels seed their
// neighbours' starting alpha. Progress lines go to standard output.

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace algorithms {

class BayesianMatting {
public:
    // image: 8-bit, 3 channels; trimap: 8-bit, 1 channel or 3 equal ones, of
    // the image's size (255 foreground, 0 background, anything else
    // undecided). Neither is kept. Other inputs leave the object empty and
    // solve() returns an empty matte.
    BayesianMatting(const cv::Mat& image, const cv::Mat& trimap);

    // Samples per kind (at least 1), spatial falloff of their weights in
    // pixels and camera noise in colour levels (both positive); out-of-range
    // values leave the current ones (500, 8.0, 5.0 at first).
    void setParameters(int maxSamples, double sigma, double cameraSigma);

    // The AlphaMatte (CV_8U, 255 foreground). A second call returns the same
    // matte without solving again.
    cv::Mat solve();

    // One gathered known pixel: column, row, Gaussian weight of its distance.
    struct WeightedSample {
        int32_t x;
        int32_t y;
        float weight;
    };

protected:
    using ClusterMats = cv::Mat[3];

    void initialise();
    // Every point of every outer contour of the nonzero region, border pixels
    // included; a point may repeat.
    static std::vector<cv::Point> boundaryPoints(const cv::Mat& mask);
    // Means and inverse covariances of three foreground and three background
    // colour clusters for pixel (x, y), written into the given matrices.
    void clusterSamples(int x, int y, ClusterMats& foregroundMeans, ClusterMats& foregroundInverses,
                        ClusterMats& backgroundMeans, ClusterMats& backgroundInverses) const;
    // Up to maxSamples known pixels of each kind, nearest square rings first.
    void collectWeightedSamples(int x, int y, std::vector<WeightedSample>& foregroundSamples,
                                std::vector<WeightedSample>& backgroundSamples) const;
    // Weighted colour sum and scatter (W times the covariance); weighted mean
    // and covariance. Samples whose weights all vanish count alike.
    static void sampleScatter(const cv::Mat& colours, const std::vector<WeightedSample>& samples, cv::Matx31f& sum,
                              cv::Matx33f& scatter);
    static void sampleMeanCovariance(const cv::Mat& colours, const std::vector<WeightedSample>& samples,
                                     cv::Matx31f& mean, cv::Matx33f& covariance);
    void initialAlpha(int x, int y, const cv::Mat& mask);
    void solveColors(int x, int y, const cv::Mat& meanF, const cv::Mat& inverseF, const cv::Mat& meanB,
                     const cv::Mat& inverseB);
    float estimateAlpha(int x, int y);
    float logLikelihood(int x, int y, const cv::Mat& meanF, const cv::Mat& inverseF, const cv::Mat& meanB,
                        const cv::Mat& inverseB) const;

    cv::Mat sourceImage;
    cv::Mat foregroundImage;
    cv::Mat backgroundImage;
    cv::Mat foregroundMask;
    cv::Mat backgroundMask;
    cv::Mat unknownMask;
    cv::Mat unsolvedMask;
    cv::Mat trimap;
    cv::Mat alphaMap;  // CV_32F
    int maxSamples = 500;
    double sigma = 8.0;
    double cameraSigma = 5.0;
};

}  // namespace algorithms
