#include "Algorithms/BayesianMatting.h"

#include <algorithm>
#include <cmath>

namespace algorithms {

namespace {

using Samples = std::vector<BayesianMatting::WeightedSample>;

// Added to a covariance that cannot be inverted (one colour, fewer than
// three samples, colours on a line or a plane): one colour level squared,
// small beside real colour spreads. Float accumulation leaves such a
// covariance at rounding noise rather than at exact zero, so a spread below
// a hundredth of a level squared in some direction counts as none.
constexpr float kCovarianceRidge = 1.0f;
constexpr double kNoSpread = 0.01;
// Prior of a kind that has no known pixel at all: a spread of 64 levels
// around the pixel's own colour, so the camera term decides.
constexpr float kNoSamplesPrecision = 1.0f / (64 * 64);

// The inverse of a covariance; only a singular one is regularised first, so
// every other cluster keeps its own spread.
cv::Matx33f inverseCovariance(const cv::Matx33f& covariance) {
    cv::Matx31f spreads;
    cv::eigen(covariance, spreads);
    bool invertible = std::isfinite(spreads(0)) && spreads(2) > kNoSpread;
    cv::Matx33f inverse;
    if (invertible) inverse = covariance.inv(cv::DECOMP_LU, &invertible);
    if (invertible) return inverse;
    return (covariance + cv::Matx33f::eye() * kCovarianceRidge).inv(cv::DECOMP_LU);
}

cv::Matx31f colourOf(const cv::Mat& colours, const BayesianMatting::WeightedSample& s) {
    const cv::Vec3b& c = colours.at<cv::Vec3b>(s.y, s.x);
    return cv::Matx31f(c[0], c[1], c[2]);
}

// W, S = sum of w c and P = sum of w c c^T; when every weight vanishes
// (samples far beyond the falloff) the samples count alike instead.
float accumulate(const cv::Mat& colours, const Samples& samples, cv::Matx31f& S, cv::Matx33f& P) {
    for (bool unitWeights : {false, true}) {
        S = cv::Matx31f::zeros();
        P = cv::Matx33f::zeros();
        float W = 0;
        for (const auto& s : samples) {
            const float w = unitWeights ? 1.0f : s.weight;
            const cv::Matx31f c = colourOf(colours, s);
            W += w;
            for (int j = 0; j < 3; ++j) {
                S(j) += c(j) * w;
                for (int k = 0; k < 3; ++k) P(j, k) += c(k) * (c(j) * w);
            }
        }
        if (W > 0 || samples.empty()) return W;
    }
    return 0;
}

// A colour's position along a direction, the products and sum in double.
double projection(const cv::Matx31f& colour, const cv::Matx31f& direction) {
    return double(colour(0)) * double(direction(0)) + double(colour(1)) * double(direction(1)) +
           double(colour(2)) * double(direction(2));
}

}  // namespace

void BayesianMatting::collectWeightedSamples(int x, int y, std::vector<WeightedSample>& foregroundSamples,
                                             std::vector<WeightedSample>& backgroundSamples) const {
    foregroundSamples.clear();
    backgroundSamples.clear();
    const float k = float(1.0 / (2 * sigma * sigma));
    const int rows = sourceImage.rows, cols = sourceImage.cols;
    // Beyond this ring every ring lies wholly outside the image.
    const int lastRing = std::max({x, y, cols - 1 - x, rows - 1 - y});
    auto gather = [&](const cv::Mat& mask, std::vector<WeightedSample>& list) {
        auto visit = [&](int px, int py) {
            if (list.size() >= size_t(maxSamples) || !mask.at<uchar>(py, px)) return;
            const int dx = px - x, dy = py - y;
            list.push_back({px, py, std::exp(-float(dx * dx + dy * dy) * k)});
        };
        for (int r = 1; r <= lastRing && list.size() < size_t(maxSamples); ++r) {
            const int x0 = std::max(0, x - r), x1 = std::min(cols - 1, x + r);
            const int y0 = std::max(0, y - r + 1), y1 = std::min(rows - 1, y + r - 1);
            if (y - r >= 0)
                for (int px = x0; px <= x1; ++px) visit(px, y - r);
            if (y + r < rows)
                for (int px = x0; px <= x1; ++px) visit(px, y + r);
            if (x - r >= 0)
                for (int py = y0; py <= y1; ++py) visit(x - r, py);
            if (x + r < cols)
                for (int py = y0; py <= y1; ++py) visit(x + r, py);
        }
    };
    gather(foregroundMask, foregroundSamples);
    gather(backgroundMask, backgroundSamples);
}

void BayesianMatting::sampleScatter(const cv::Mat& colours, const std::vector<WeightedSample>& samples,
                                    cv::Matx31f& sum, cv::Matx33f& scatter) {
    const float W = accumulate(colours, samples, sum, scatter);
    if (!(W > 0)) return;
    const float inverseW = 1.0f / W;
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) scatter(j, k) -= inverseW * sum(j) * sum(k);
}

void BayesianMatting::sampleMeanCovariance(const cv::Mat& colours, const std::vector<WeightedSample>& samples,
                                           cv::Matx31f& mean, cv::Matx33f& covariance) {
    const float W = accumulate(colours, samples, mean, covariance);
    if (!(W > 0)) return;
    const float inverseW = 1.0f / W;
    mean *= inverseW;
    covariance *= inverseW;
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) covariance(j, k) -= mean(j) * mean(k);
}

void BayesianMatting::clusterSamples(int x, int y, ClusterMats& foregroundMeans, ClusterMats& foregroundInverses,
                                     ClusterMats& backgroundMeans, ClusterMats& backgroundInverses) const {
    Samples foregroundSamples, backgroundSamples;
    collectWeightedSamples(x, y, foregroundSamples, backgroundSamples);
    const cv::Vec3b& own = sourceImage.at<cv::Vec3b>(y, x);

    auto cluster = [&](const cv::Mat& colours, const Samples& samples, ClusterMats& means, ClusterMats& inverses) {
        std::vector<Samples> slots{samples};
        // Two splits, each of the cluster with the widest spread along its
        // leading principal direction at its mean.
        for (int step = 0; step < 2; ++step) {
            float best = 0;
            size_t chosen = 0;
            cv::Matx31f direction;
            for (size_t k = 0; k < slots.size(); ++k) {
                cv::Matx31f sum;
                cv::Matx33f scatter;
                sampleScatter(colours, slots[k], sum, scatter);
                cv::Matx31f w;
                cv::Matx33f u, vt;
                cv::SVD::compute(scatter, w, u, vt);
                if (w(0) > best) {
                    best = w(0);
                    chosen = k;
                    direction = u.col(0);
                }
            }
            Samples upper, lower;
            if (best > 0) {
                cv::Matx31f mean;
                cv::Matx33f covariance;
                sampleMeanCovariance(colours, slots[chosen], mean, covariance);
                const double threshold = projection(mean, direction);
                for (const auto& s : slots[chosen])
                    (projection(colourOf(colours, s), direction) > threshold ? upper : lower).push_back(s);
            }
            // No spread to split along, or a side left empty: the cluster
            // stands for both parts.
            if (upper.empty() || lower.empty()) {
                slots.push_back(slots[chosen]);
            } else {
                slots[chosen] = std::move(upper);
                slots.push_back(std::move(lower));
            }
        }
        for (int k = 0; k < 3; ++k) {
            cv::Matx31f mean(own[0], own[1], own[2]);
            cv::Matx33f inverse = cv::Matx33f::eye() * kNoSamplesPrecision;
            if (!slots[k].empty()) {
                cv::Matx33f covariance;
                sampleMeanCovariance(colours, slots[k], mean, covariance);
                inverse = inverseCovariance(covariance);
            }
            cv::Mat(mean).copyTo(means[k]);
            cv::Mat(inverse).copyTo(inverses[k]);
        }
    };
    cluster(foregroundImage, foregroundSamples, foregroundMeans, foregroundInverses);
    cluster(backgroundImage, backgroundSamples, backgroundMeans, backgroundInverses);
}

}  // namespace algorithms
