#include "Algorithms/GrabCut/ColourClusters.h"

#include <opencv2/core/hal/hal.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cfloat>
#include <utility>
#include <vector>

#include "Algorithms/GrabCut/Scratch.h"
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

// Whether every value is a whole number small enough that the squared
// distance between two samples is a whole number a float holds exactly.
bool wholeColours(const cv::Mat& samples) {
    const float* p = samples.ptr<float>();
    const size_t count = samples.total();
    std::atomic<bool> whole{true};
    platform::dispatch::applyInBands(count, 64, [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i)
            if (!(std::fabs(p[i]) <= 1024.f) || p[i] != std::trunc(p[i])) {
                whole = false;
                return;
            }
    });
    return whole;
}

// Fixed bands of the samples, worked on across the cores.
struct Bands {
    static constexpr int kMost = 64;
    explicit Bands(int n) : n(n), count(size_t(std::clamp(n / 4096, 1, kMost))) {}
    int first(size_t b) const { return int(int64_t(n) * int64_t(b) / int64_t(count)); }
    template <class F>
    void run(const F& f) const {
        platform::dispatch::apply(count, [&](size_t b) { f(b, first(b), first(b + 1)); });
    }
    int n;
    size_t count;
};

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
    // The distances so far, each trial's and the clusters, in kept memory.
    size_t bytes = 0;
    for (int i = 0; i <= kTrials; ++i) Scratch::bytesFor<float>(bytes, size_t(n));
    Scratch::bytesFor<int>(bytes, size_t(n));
    Scratch scratch(bytes);
    float* dist = scratch.take<float>(size_t(n));
    float* trial[kTrials];
    for (float*& t : trial) t = scratch.take<float>(size_t(n));
    int* labels = scratch.take<int>(size_t(n));
    std::vector<int> chosen(static_cast<size_t>(k));
    chosen[0] = int(unsigned(rng) % unsigned(n));
    if (wholeColours(samples)) {
        // Whole-numbered colours have whole-numbered distances, which
        // doubles add exactly in any order: the sums are taken in bands
        // across the cores, and a draw's walk starts at the band it ends in.
        Bands bands(n);
        std::vector<double> distSums(bands.count);
        bands.run([&](size_t b, int first, int end) {
            double s = 0;
            for (int i = first; i < end; ++i) s += dist[size_t(i)] = distance(sample(i), sample(chosen[0]));
            distSums[b] = s;
        });
        double sum0 = 0;
        for (double s : distSums) sum0 += s;
        std::vector<double> trialSums(bands.count * kTrials);
        for (int c = 1; c < k; ++c) {
            int candidate[kTrials];
            for (int t = 0; t < kTrials; ++t) {
                const double p0 = double(rng) * sum0;
                // The sequential walk's p after a band is p0 less the
                // band sums so far, exactly.
                size_t b = 0;
                double before = 0;
                while (b + 1 < bands.count && before + distSums[b] < p0) before += distSums[b++];
                double p = p0 - before;
                int ci = bands.first(b);
                for (; ci < n - 1; ++ci) {
                    p -= dist[size_t(ci)];
                    if (p <= 0) break;
                }
                candidate[t] = ci;
            }
            bands.run([&](size_t b, int first, int end) {
                for (int t = 0; t < kTrials; ++t) {
                    float* to = trial[t];
                    const float* centre = sample(candidate[t]);
                    double s = 0;
                    for (int i = first; i < end; ++i) s += to[i] = std::min(distance(sample(i), centre), dist[size_t(i)]);
                    trialSums[b * kTrials + size_t(t)] = s;
                }
            });
            double bestSum = DBL_MAX;
            int bestCentre = -1, bestTrial = 0;
            for (int t = 0; t < kTrials; ++t) {
                double s = 0;
                for (size_t b = 0; b < bands.count; ++b) s += trialSums[b * kTrials + size_t(t)];
                if (s < bestSum) {
                    bestSum = s;
                    bestCentre = candidate[t];
                    bestTrial = t;
                }
            }
            if (bestCentre < 0) return asOpenCv();
            chosen[size_t(c)] = bestCentre;
            sum0 = bestSum;
            std::swap(dist, trial[bestTrial]);
            for (size_t b = 0; b < bands.count; ++b) distSums[b] = trialSums[b * kTrials + size_t(bestTrial)];
        }
    } else {
        forEverySample(n, [&](int i) { dist[size_t(i)] = distance(sample(i), sample(chosen[0])); });
        double sum0 = 0;
        for (int i = 0; i < n; ++i) sum0 += dist[size_t(i)];
        for (int c = 1; c < k; ++c) {
            // The candidates are drawn first, as their draws depend on
            // nothing the trials work out; the trials, each summed in the
            // samples' order, then run side by side.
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
                float* to = trial[t];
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
            std::swap(dist, trial[bestTrial]);
        }
    }

    // Rounds of Lloyd's: the centres as the means of their samples, summed
    // in the samples' order, then each sample to its nearest centre (the
    // first of equals). The last round moves no sample.
    const int maxCount = std::min(std::max(rounds, 2), 100);
    const double epsilon = double(FLT_EPSILON) * double(FLT_EPSILON);
    Centres centres(static_cast<size_t>(k)), old(static_cast<size_t>(k));
    std::vector<int> counts(static_cast<size_t>(k));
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
    std::copy(labels, labels + n, labelsOut.ptr<int>());
}

}  // namespace algorithms::grabcut
