// Our Gaussian blur against OpenCV's on the same 6000 × 4000 float RGBA
// pixels, replicated borders, one standard deviation per run. The OpenCV
// run also reports the largest difference of the two away from the borders,
// in 8-bit steps.

#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "platform/filters/GaussianBlur.h"

namespace {

const cv::Mat& pixels() {
    static const cv::Mat m = [] {
        cv::Mat small(400, 600, CV_32FC4), big;
        cv::RNG(9).fill(small, cv::RNG::UNIFORM, 0.0, 1.0);
        cv::resize(small, big, cv::Size(6000, 4000), 0, 0, cv::INTER_NEAREST);  // sharp edges and flats
        return big;
    }();
    return m;
}

void BM_GaussianBlurOurs(benchmark::State& state) {
    const double sigma = double(state.range(0));
    cv::Mat work = pixels().clone();
    for (auto _ : state) {
        state.PauseTiming();
        pixels().copyTo(work);
        state.ResumeTiming();
        platform::filters::gaussianBlurInPlace(work, sigma);
    }
}
BENCHMARK(BM_GaussianBlurOurs)->Arg(2)->Arg(20)->Arg(120)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_GaussianBlurOpenCV(benchmark::State& state) {
    const double sigma = double(state.range(0));
    cv::Mat out;
    for (auto _ : state) cv::GaussianBlur(pixels(), out, cv::Size(), sigma, sigma, cv::BORDER_REPLICATE);
    cv::Mat ours = pixels().clone();
    platform::filters::gaussianBlurInPlace(ours, sigma);
    const int inset = int(4 * sigma) + 1;
    const cv::Rect inner(inset, inset, out.cols - 2 * inset, out.rows - 2 * inset);
    state.counters["max_diff_x255"] = cv::norm(ours(inner), out(inner), cv::NORM_INF) * 255;
}
BENCHMARK(BM_GaussianBlurOpenCV)->Arg(2)->Arg(20)->Arg(120)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
