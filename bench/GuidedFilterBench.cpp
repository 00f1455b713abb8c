// The guided filter against OpenCV contrib's, on a preview-sized colour
// guide filtering itself (statistics included in each run).
#include <benchmark/benchmark.h>
#include <opencv2/ximgproc/edge_filter.hpp>

#include "Algorithms/guidedfilter/GuidedFilter.h"

namespace {

constexpr int kRadius = 8;
// The regulariser is compared with variances of 8-bit values, so 0.01 on a 0 to 1 scale is
// multiplied by 255 squared, giving 650.25.
constexpr double kEps = 0.01 * 255 * 255;

const cv::Mat& previewImage() {
    // Filled once and then shared, so both filters get identical noise and making it is never
    // timed.
    static const cv::Mat image = [] {
        cv::Mat m(800, 1200, CV_8UC3);
        cv::randu(m, 0, 256);
        return m;
    }();
    return image;
}

void BM_GuidedFilterOurs(benchmark::State& state) {
    const cv::Mat& image = previewImage();
    for (auto _ : state) benchmark::DoNotOptimize(algorithms::applyGuidedFilter(image, image, kRadius, kEps));
}

void BM_GuidedFilterXimgproc(benchmark::State& state) {
    const cv::Mat& image = previewImage();
    cv::Mat out;
    // Same guide, radius and epsilon as our run; only the implementation differs.
    for (auto _ : state) {
        cv::ximgproc::guidedFilter(image, image, out, kRadius, kEps);
        benchmark::DoNotOptimize(out.data);
    }
}

}  // namespace

BENCHMARK(BM_GuidedFilterOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GuidedFilterXimgproc)->Unit(benchmark::kMillisecond)->UseRealTime();
