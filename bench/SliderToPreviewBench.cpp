// From a slider move to the new preview on the image view, through the
// editing screen's own path (slider action, mask road, render request,
// background render, main-queue hand-back) with the event loop running,
// at 1200 × 800 with every stage on. And the progress bar's estimate for a
// 6000 × 4000 picture against the save road's real time.

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "bench/BenchPictures.h"
#include "controls/ControlClasses.h"
#include "engine/FocusComposition.h"
#include "platform/ui/TitleBarWindow.h"
#include "resources/ui/InterfaceFiles.h"
#include "screen/MainScreenViewController.h"
#include "tools/ToolClasses.h"

namespace {

using namespace platform;

struct OpenScreen {
    std::unique_ptr<ui::TitleBarWindow> window;
    std::unique_ptr<screen::MainScreenViewController> screen;

    OpenScreen() {
        resources::registerInterfaceFiles();
        controls::registerControlClasses();
        tools::registerToolClasses();
        window = std::make_unique<ui::TitleBarWindow>(Rect(0, 0, 1700, 1000));
        screen = std::make_unique<screen::MainScreenViewController>();
        window->contentView()->addSubview(screen->view());
        screen->view()->setFrame(window->contentView()->bounds());
        const screen::MainScreenOutlets& o = screen->outlets();
        // The preview as an open photo leaves it, at the size measured.
        const Rect frame(0, 0, 1200, 800);
        o.imgvwAfterBokesh->setFrame(frame);
        o.touchDrawView->setFrame(frame);
        screen->state().resizedInputImage = bench::photo(1200, 800);
        screen->loadInitialSettingForTools();
        screen->setupRightSettingOptionWithSelectionIndex(screen::ToolTypeCircular);
        const engine::CoreFilterObject on = bench::everyStageOn();
        auto set = [](ui::Slider* s, const engine::BoxedFloat& v) {
            if (s) s->setDoubleValue(v.floatValue());
        };
        set(o.sliderMotionBlurAmount, on.motionBlurAmount), set(o.sliderMotionRadialTwist, on.motionRadialTwist);
        set(o.sliderContrast, on.contrastAmount), set(o.sliderSaturation, on.saturationAmount);
        set(o.sliderHighlights, on.highlightsAmount), set(o.sliderWarmth, on.warmthAmount);
        set(o.sliderInFocusBrightness, on.inFocusBrightness), set(o.sliderInFocusSharpness, on.inFocusSharpness);
        set(o.sliderInFocusClarity, on.inFocusClarity), set(o.sliderInFocusVividness, on.inFocusVividness);
        set(o.sliderInFocusWarmth, on.inFocusWarmth), set(o.sliderVignette, 10.0f);
        set(o.sliderEdgeBlurAmount, on.edgeblurAmount);
        settle();
    }
    void settle() {
        while (screen->renderRequests().isBusy() || screen->maskRequests().isBusy() || screen->shapeSettlePending())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
};

void BM_SliderToPreview(benchmark::State& state) {
    OpenScreen open;
    ui::Slider* blur = open.screen->outlets().sliderBlurAmount;
    uint64_t shown = 0;
    open.screen->setPreviewShownHandler([&](uint64_t number, const ImageRef&) { shown = number; });
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        blur->setDoubleValue(40 + (step++ % 20));
        blur->sendAction();
        const uint64_t wanted = open.screen->renderRequests().lastRequested();
        while (shown < wanted || open.screen->maskRequests().isBusy() ||
               shown < open.screen->renderRequests().lastRequested())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        open.settle();
    }
}
BENCHMARK(BM_SliderToPreview)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// The bar's estimate for a 6000 × 4000 export (seconds) beside the save
// road's time for that picture.
void BM_ExportEstimate(benchmark::State& state) {
    screen::MainScreenViewController measuring;
    measuring.state().isExportingPhoto = true;
    const auto picture = bench::photo(6000, 4000);
    const auto mask = bench::ellipseMask(1200, 800);
    const auto settings = bench::everyStageOn();
    double estimate = 0;
    for (auto _ : state) {
        const int64_t rate = measuring.calculatePixelPerSecondProcessed();
        // As the bar works it out for an export.
        estimate = rate > 0 ? 6000.0 * 4000.0 / double(rate) + 2 : 0;
        benchmark::DoNotOptimize(engine::composeFullSizeImage(picture, mask, settings));
    }
    state.counters["estimate_s"] = estimate;
}
BENCHMARK(BM_ExportEstimate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
