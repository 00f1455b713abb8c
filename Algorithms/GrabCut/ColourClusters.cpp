#include "Algorithms/GrabCut/ColourClusters.h"

#include <opencv2/core/hal/hal.hpp>

#include <algorithm>
#include <array>
#include <cfloat>
#include <utility>
#include <vector>

#include "platform/dispatch/Dispatch.h"

namespace algorithms::grabcut {

namespace {

constexpr int kDims = 3;
// Candidates k-means++ weighs for each centre after the first (two draws each).
constexpr int kTrials = 3;
static_assert(colourClusterDraws(5) == 1 + 4 * kTrials * 2);

using Centres = std::vector<std::array<float, kDims>>;

// f(i) for every sample i, across the cores.
template <class F>
void forEverySample(int n, const F& f) {
    platform::dispatch::parallelRows(n, kDims, [&](int first, int end) {
        for (int i = first; i < end; ++i) f(i);
    });
}

}  // namespace

void colourClusters(const cv::Mat& samples, int k, int rounds, cv::Mat& labelsOut, cv::RNG& rng) {
    const cv::RNG before = rng;
    auto asOpenCv = [&] {
        // From the generator as it was, through the thread's, which
        // cv::kmeans draws from.
        cv::RNG& own = cv::theRNG();
        const cv::RNG kept = own;
        own = before;
        cv::kmeans(samples, k, labelsOut, cv::TermCriteria(cv::TermCriteria::MAX_ITER, rounds, 0.0), 0,
                   cv::KMEANS_PP_CENTERS);
        rng = own;
        own = kept;
    };
    const int n = samples.rows;
    if (k < 2 || n < k || samples.type() != CV_32F || samples.cols != kDims || !samples.isContinuous()) return asOpenCv();
    const float* data = samples.ptr<float>();
    auto sample = [&](int i) { return data + size_t(kDims) * size_t(i); };
    // cv::hal::normL2Sqr_'s own sum for three floats, written out so it
    // needs no call.
    auto distance = [](const float* a, const float* b) {
        const float t0 = a[0] - b[0], t1 = a[1] - b[1], t2 = a[2] - b[2];
        float d = t0 * t0;
        d += t1 * t1;
        d += t2 * t2;
        return d;
    };

    // k-means++: the first centre drawn at random, each next one the best
    // of a few drawn in proportion to their distances from those so far.
    std::vector<float> dist(static_cast<size_t>(n));
    std::vector<std::vector<float>> trial(kTrials, std::vector<float>(static_cast<size_t>(n)));
    std::vector<int> chosen(static_cast<size_t>(k));
    chosen[0] = int(unsigned(rng) % unsigned(n));
    forEverySample(n, [&](int i) { dist[size_t(i)] = distance(sample(i), sample(chosen[0])); });
    double sum0 = 0;
    for (int i = 0; i < n; ++i) sum0 += dist[size_t(i)];
    for (int c = 1; c < k; ++c) {
        // The candidates are drawn first, as their draws depend on nothing
        // the trials work out; the trials, each summed in the samples'
        // order, then run side by side.
        int candidate[kTrials];
        for (int t = 0; t < kTrials; ++t) {
            double p = double(rng) * sum0;
            int ci = 0;
            for (; ci < n - 1; ++ci) {
                p -= dist[size_t(ci)];
                if (p <= 0) break;
            }
            candidate[t] = ci;
        }
        double sums[kTrials];
        platform::dispatch::apply(kTrials, [&](size_t t) {
            std::vector<float>& to = trial[t];
            const float* centre = sample(candidate[t]);
            double s = 0;
            for (int i = 0; i < n; ++i) {
                to[size_t(i)] = std::min(distance(sample(i), centre), dist[size_t(i)]);
                s += to[size_t(i)];
            }
            sums[t] = s;
        });
        double bestSum = DBL_MAX;
        int bestCentre = -1, bestTrial = 0;
        for (int t = 0; t < kTrials; ++t)
            if (sums[t] < bestSum) {
                bestSum = sums[t];
                bestCentre = candidate[t];
                bestTrial = t;
            }
        if (bestCentre < 0) return asOpenCv();  // distances past float range: OpenCV's own refusal
        chosen[size_t(c)] = bestCentre;
        sum0 = bestSum;
        std::swap(dist, trial[size_t(bestTrial)]);
    }

    // Rounds of Lloyd's: the centres as the means of their samples, summed
    // in the samples' order, then each sample to its nearest centre (the
    // first of equals). The last round moves no sample.
    const int maxCount = std::min(std::max(rounds, 2), 100);
    const double epsilon = double(FLT_EPSILON) * double(FLT_EPSILON);
    Centres centres(static_cast<size_t>(k)), old(static_cast<size_t>(k));
    std::vector<int> labels(static_cast<size_t>(n)), counts(static_cast<size_t>(k));
    for (int iter = 0;;) {
        double shift = iter == 0 ? DBL_MAX : 0.0;
        std::swap(centres, old);
        if (iter == 0) {
            for (int c = 0; c < k; ++c) std::copy(sample(chosen[size_t(c)]), sample(chosen[size_t(c)]) + kDims, centres[size_t(c)].begin());
        } else {
            // Each centre's sum on a thread of its own.
            platform::dispatch::apply(size_t(k), [&](size_t c) {
                std::array<float, kDims> centre{};
                int count = 0;
                for (int i = 0; i < n; ++i) {
                    if (labels[size_t(i)] != int(c)) continue;
                    const float* s = sample(i);
                    for (int j = 0; j < kDims; ++j) centre[size_t(j)] += s[j];
                    ++count;
                }
                centres[c] = centre;
                counts[c] = count;
            });
            // An emptied cluster takes a sample by OpenCV's own rule.
            if (std::find(counts.begin(), counts.end(), 0) != counts.end()) return asOpenCv();
            for (int c = 0; c < k; ++c) {
                auto& centre = centres[size_t(c)];
                const float scale = 1.f / float(counts[size_t(c)]);
                double d = 0;
                for (int j = 0; j < kDims; ++j) {
                    centre[size_t(j)] *= scale;
                    const double step = centre[size_t(j)] - old[size_t(c)][size_t(j)];
                    d += step * step;
                }
                shift = std::max(shift, d);
            }
        }
        if (++iter == maxCount || shift <= epsilon) break;
        forEverySample(n, [&](int i) {
            int nearest = 0;
            double least = DBL_MAX;
            for (int c = 0; c < k; ++c) {
                const double d = distance(sample(i), centres[size_t(c)].data());
                if (least > d) {
                    least = d;
                    nearest = c;
                }
            }
            labels[size_t(i)] = nearest;
        });
    }
    labelsOut.create(n, 1, CV_32S);
    std::copy(labels.begin(), labels.end(), labelsOut.ptr<int>());
}

}  // namespace algorithms::grabcut
