// GrabCut of the auto-rectangle mode on a preview, as re-run after each drag.

#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Algorithms/GrabCut/GrabCutManager.h"
#include "engine/ImageProcessing.h"

namespace {

// A 1200 × 800 preview: a noisy warm ellipse on a noisy cool ground.
platform::ImageRef preview() {
    cv::Mat rgb(800, 1200, CV_8UC3), noise(800, 1200, CV_8UC3);
    rgb.setTo(cv::Scalar(50, 130, 80));
    cv::ellipse(rgb, cv::Point(600, 400), cv::Size(300, 220), 0, 0, 360, cv::Scalar(210, 100, 40), cv::FILLED);
    cv::RNG(7).fill(noise, cv::RNG::UNIFORM, 0, 40);
    rgb += noise;
    return engine::ImageProcessing::sharedInstance().NSImageFromCVMat(rgb);
}

void BM_GrabCutRect(benchmark::State& state) {
    const platform::ImageRef image = preview();
    algorithms::GrabCutManager manager;
    for (auto _ : state) {
        platform::ImageRef mask = manager.doGrabCut(image, platform::Rect(250, 130, 700, 540), 5);
        benchmark::DoNotOptimize(mask);
    }
}
BENCHMARK(BM_GrabCutRect)->Unit(benchmark::kMillisecond);

// A photograph's preview (opencv-doc's flower pot, 1200 columns) with the
// rectangle round the pot: texture keeps moving a few labels each pass, so
// every pass is made.
void BM_GrabCutRectPhoto(benchmark::State& state) {
    const cv::Mat bgr = cv::imread("/usr/share/doc/opencv-doc/examples/data/aloeL.jpg", cv::IMREAD_COLOR);
    if (bgr.empty()) {
        state.SkipWithError("opencv-doc's aloeL.jpg is missing");
        return;
    }
    cv::Mat rgb, scaled;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    const double f = 1200.0 / rgb.cols;
    cv::resize(rgb, scaled, cv::Size(), f, f, cv::INTER_AREA);
    const platform::ImageRef image = engine::ImageProcessing::sharedInstance().NSImageFromCVMat(scaled);
    const platform::Rect rect(0.53 * scaled.cols, 0.71 * scaled.rows, 0.32 * scaled.cols, 0.28 * scaled.rows);
    algorithms::GrabCutManager manager;
    for (auto _ : state) {
        platform::ImageRef mask = manager.doGrabCut(image, rect, 5);
        benchmark::DoNotOptimize(mask);
    }
}
BENCHMARK(BM_GrabCutRectPhoto)->Unit(benchmark::kMillisecond);

}  // namespace
