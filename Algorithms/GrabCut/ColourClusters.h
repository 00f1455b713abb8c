#pragma once
// k-means clusters of colour samples, seeded by k-means++, as cv::kmeans
// makes them (one attempt, a fixed number of rounds, the thread's
// generator), label for label: the same distances (OpenCV's own), the same
// draws from the generator in the same order, and the centres summed in the
// samples' order; only the distances, each a sample's own, are shared out
// across the cores.

#include <opencv2/core.hpp>

namespace algorithms::grabcut {

// `samples` is N × 3 CV_32F, continuous, with at least k rows. `labels`
// becomes N × 1 CV_32S with each sample's cluster, as
// cv::kmeans(samples, k, labels, TermCriteria(MAX_ITER, rounds, 0), 0, KMEANS_PP_CENTERS)
// gives it; for fewer samples than clusters, or a round that leaves a
// cluster empty, cv::kmeans itself answers, from the generator as it was.
// `rng` is the generator drawn from (cv::kmeans draws from the thread's).
void colourClusters(const cv::Mat& samples, int k, int rounds, cv::Mat& labels, cv::RNG& rng);

// How many numbers a clustering into k draws from its generator: k-means++
// draws one for the first centre and two for each candidate after it,
// whatever the samples.
constexpr int colourClusterDraws(int k) { return 1 + (k - 1) * 3 * 2; }

}  // namespace algorithms::grabcut
