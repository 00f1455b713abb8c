// GrabCut of the auto-rectangle mode on a preview, as re-run after each drag.

#include <benchmark/benchmark.h>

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

}  // namespace
