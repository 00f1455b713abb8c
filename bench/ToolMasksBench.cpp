// The masks the tool host draws on every drag step of the circular and band
// modes, on a 1200 × 800 preview.

#include <benchmark/benchmark.h>

#include "tools/FocusMasks.h"

namespace {

void BM_OvalMask(benchmark::State& state) {
    tools::ToolGeometry g;
    g.size = platform::Size(1200, 800);
    g.currentState = 2;
    g.ovalRect = platform::Rect(300, 150, 600, 500);  // focus oval 400 × 333
    for (auto _ : state) benchmark::DoNotOptimize(tools::FocusMasks::maskImageWithOval(g));
}
BENCHMARK(BM_OvalMask)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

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
