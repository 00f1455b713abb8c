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

// opencv-doc's flower pot photograph scaled to a 1200-column preview, or
// none when the package is missing.
platform::ImageRef flowerPotPreview() {
    const cv::Mat bgr = cv::imread("/usr/share/doc/opencv-doc/examples/data/aloeL.jpg", cv::IMREAD_COLOR);
    if (bgr.empty()) return nullptr;
    cv::Mat rgb, scaled;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    const double f = 1200.0 / rgb.cols;
    cv::resize(rgb, scaled, cv::Size(), f, f, cv::INTER_AREA);
    return engine::ImageProcessing::sharedInstance().NSImageFromCVMat(scaled);
}

// doGrabCut on the flower pot preview, the rectangle given as fractions of
// the picture's sides.
void grabCutOnFlowerPot(benchmark::State& state, double x, double y, double w, double h) {
    const platform::ImageRef image = flowerPotPreview();
    if (!image) {
        state.SkipWithError("opencv-doc's aloeL.jpg is missing");
        return;
    }
    const platform::Size s = image->size();
    const platform::Rect rect(x * s.width, y * s.height, w * s.width, h * s.height);
    algorithms::GrabCutManager manager;
    for (auto _ : state) {
        platform::ImageRef mask = manager.doGrabCut(image, rect, 5);
        benchmark::DoNotOptimize(mask);
    }
}

// The rectangle round the pot.
void BM_GrabCutRectPhoto(benchmark::State& state) { grabCutOnFlowerPot(state, 0.53, 0.71, 0.32, 0.28); }
BENCHMARK(BM_GrabCutRectPhoto)->Unit(benchmark::kMillisecond);

// A rectangle over about 40 % of the photograph (the pot and the plant's
// middle), where the cut has most to do.
void BM_GrabCutRectLarge(benchmark::State& state) { grabCutOnFlowerPot(state, 0.35, 0.25, 0.55, 0.72); }
BENCHMARK(BM_GrabCutRectLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
