// The two composition roads with every stage on: the preview road on a
// 1200 × 800 preview (every slider move), the save road on 6000 × 4000.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "bench/BenchPictures.h"
#include "engine/FocusComposition.h"

namespace {

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

void BM_PreviewRoad(benchmark::State& state) {
    const auto preview = bench::photo(1200, 800);
    const auto mask = bench::ellipseMask(1200, 800);
    const auto settings = bench::everyStageOn();
    for (auto _ : state) benchmark::DoNotOptimize(engine::composePreviewImage(preview, mask, settings));
}
BENCHMARK(BM_PreviewRoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ExportRoad(benchmark::State& state) {
    const auto picture = bench::photo(6000, 4000);
    const auto mask = bench::ellipseMask(1200, 800);
    const auto settings = bench::everyStageOn();
    for (auto _ : state) benchmark::DoNotOptimize(engine::composeFullSizeImage(picture, mask, settings));
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_ExportRoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
