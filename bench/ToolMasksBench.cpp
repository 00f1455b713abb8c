// The masks the tool host draws on every drag step of the circular and band
// modes, on a 1200 × 800 preview.

#include <benchmark/benchmark.h>

#include "tools/FocusMasks.h"

namespace {

void BM_OvalMask(benchmark::State& state, platform::Rect oval) {
    tools::ToolGeometry g;
    g.size = platform::Size(1200, 800);
    g.currentState = 2;
    g.ovalRect = oval;
    for (auto _ : state) benchmark::DoNotOptimize(tools::FocusMasks::maskImageWithOval(g));
}
// Focus oval 400 × 333 inside the picture.
BENCHMARK_CAPTURE(BM_OvalMask, 600x500, platform::Rect(300, 150, 600, 500))
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
// A handle dragged far out: the oval, centred on the picture, covers it many times over.
BENCHMARK_CAPTURE(BM_OvalMask, 10000x5500, platform::Rect(600 - 5000, 400 - 2750, 10000, 5500))
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_BandMask(benchmark::State& state) {
    tools::ToolGeometry g;
    g.size = platform::Size(1200, 800);
    g.currentState = 3;
    g.lineInner = platform::Rect(-10, 300, 1220, 200);
    g.lineOuter = platform::Rect(-10, 200, 1220, 400);  // g = 33
    for (auto _ : state) benchmark::DoNotOptimize(tools::FocusMasks::maskImageWithLineRect(g));
}
BENCHMARK(BM_BandMask)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
