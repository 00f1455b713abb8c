// Shared-sampling matting: speed on the Auto Focus sizes, and quality and
// speed on the synthetic set against contrib's information-flow matting.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
// (the contrib header does not include what it uses)
#include <opencv2/alphamat.hpp>

#include <chrono>
#include <iostream>
#include <sstream>

#include "Algorithms/SharedSamplingMatting.h"
#include "tests/Algorithms/SyntheticMattingSet.h"

namespace {

using namespace testing_support;

// The matting prints progress lines; keep them out of the report.
class QuietStdout {
public:
    QuietStdout() : saved_(std::cout.rdbuf(sink_.rdbuf())) {}
    ~QuietStdout() { std::cout.rdbuf(saved_); }

private:
    std::ostringstream sink_;
    std::streambuf* saved_;
};

cv::Mat sharedMatte(const MattingCase& c) {
    QuietStdout quiet;
    algorithms::SharedSamplingMatting m;
    m.setImages(c.image, c.trimap);
    m.computeMatte();
    return m.matte;
}

cv::Mat infoFlowMatte(const MattingCase& c) {
    cv::Mat matte;
    cv::alphamat::infoFlow(c.image, c.trimap, matte);
    return matte;
}

// A blurred subject over noise with a 10-pixel unknown band along its edge.
void BM_SharedMatting(benchmark::State& state) {
    const cv::Size size(int(state.range(0)), int(state.range(1)));
    MattingCase c = makeMattingCase(MattingShape::BlurredBlob, MattingBackground::Noisy, 3, size);
    c.trimap = bandTrimap(c.alpha, 5);
    for (auto _ : state) benchmark::DoNotOptimize(sharedMatte(c).data);
    state.counters["unknown"] = cv::countNonZero(c.trimap == 128);
}
BENCHMARK(BM_SharedMatting)->Args({400, 267})->Args({1200, 800})->Unit(benchmark::kMillisecond)->UseRealTime();

// Both methods over the whole synthetic set at 160 × 120: mean SAD over the
// unknown pixels (α in 0..1) and seconds spent, per method.
template <cv::Mat (*Method)(const MattingCase&)>
void syntheticSet(benchmark::State& state) {
    std::vector<MattingCase> cases;
    for (const std::string& name : syntheticMattingCaseNames()) cases.push_back(syntheticMattingCase(name));
    double sad = 0, mse = 0, seconds = 0;
    for (auto _ : state) {
        sad = mse = seconds = 0;
        for (const MattingCase& c : cases) {
            const auto start = std::chrono::steady_clock::now();
            cv::Mat matte = Method(c);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const MattingError e = mattingError(matte, c.alpha, c.trimap);
            sad += e.sad;
            mse += e.mse;
        }
    }
    state.counters["meanSAD"] = sad / double(cases.size());
    state.counters["meanMSE"] = mse / double(cases.size());
    state.counters["secondsPerImage"] = seconds / double(cases.size());
}
void BM_SyntheticSetSharedMatting(benchmark::State& state) { syntheticSet<sharedMatte>(state); }
void BM_SyntheticSetInfoFlow(benchmark::State& state) { syntheticSet<infoFlowMatte>(state); }
BENCHMARK(BM_SyntheticSetSharedMatting)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SyntheticSetInfoFlow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
