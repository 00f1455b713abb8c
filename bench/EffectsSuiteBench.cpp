// Every effect of the engine's effect library once on a 1200 × 800 photo,
// one benchmark argument per effect (the label names it).

#include <benchmark/benchmark.h>

#include <functional>

#include "bench/BenchPictures.h"
#include "engine/ImageProcessing.h"
#include "engine/NSImageFilters.h"

namespace {

using platform::ImageRef;
using Effect = std::function<void(const ImageRef& photo, const ImageRef& mask)>;

// The entries that go through this all work on the one shared engine instance, so they also share
// whatever it keeps between calls.
engine::ImageProcessing& ip() { return engine::ImageProcessing::sharedInstance(); }

// The position in this table is the benchmark's argument: 0 is saturate and 35 is whiteToClear. An
// entry put in the middle shifts the numbers of those after it, so compare results by label. Each
// entry takes both photo and mask to fit one signature, even where it ignores the mask.
const std::vector<std::pair<const char*, Effect>>& effects() {
    namespace f = engine::NSImageFilters;
    // Built on the first call, which comes from the registration below, before main has made the
    // Qt application. That works because the lambdas are only stored here; no effect runs until
    // its benchmark does. DoNotOptimize keeps the compiler from dropping a result that nobody
    // reads. Where an entry calls cvMatFromNSImage, that conversion is part of the measured time.
    static const std::vector<std::pair<const char*, Effect>> all = {
        {"saturate", [](auto& p, auto&) { benchmark::DoNotOptimize(f::saturateImage(p, 1.3f, 1.1f)); }},
        {"brighten", [](auto& p, auto&) { benchmark::DoNotOptimize(f::brightenImageWithAmount(p, 0.1f)); }},
        {"sepia", [](auto& p, auto&) { benchmark::DoNotOptimize(f::sefiaToneImage(p, 0.8f)); }},
        {"sharpLuminance", [](auto& p, auto&) { benchmark::DoNotOptimize(f::sharpImage(p, 0.8f)); }},
        {"unsharpMask", [](auto& p, auto&) { benchmark::DoNotOptimize(f::unSharpMaskImageWithInputRadius(p, 2.5f, 0.5f)); }},
        {"exposure", [](auto& p, auto&) { benchmark::DoNotOptimize(f::exposureAdjust(p, 0.5f)); }},
        {"vibrance", [](auto& p, auto&) { benchmark::DoNotOptimize(f::vibranceAdjust(p, 0.5f)); }},
        {"displacement", [](auto& p, auto& m) { benchmark::DoNotOptimize(f::displacementImageWithAlphaMask(p, 0, m, m)); }},
        {"glass", [](auto& p, auto& m) { benchmark::DoNotOptimize(f::glassDistortedImageWithAlphaMask(p, 0, m, m)); }},
        {"toneCurve", [](auto& p, auto&) { benchmark::DoNotOptimize(f::curveFilter(p)); }},
        {"blendMultiply", [](auto& p, auto& m) {
             // The photo serves as both pictures. The mask is copied inside the timed call, so
             // each iteration gets a fresh copy and its cost counts.
             benchmark::DoNotOptimize(f::blendImage(p, p, "CIMultiplyBlendMode", m->copy()));
         }},
        {"combineScreen", [](auto& p, auto& m) { benchmark::DoNotOptimize(f::combineImage(p, "CIScreenBlendMode", m->copy())); }},
        {"invert", [](auto& p, auto&) { benchmark::DoNotOptimize(f::invertColorOfImage(p)); }},
        {"edges", [](auto& p, auto&) { benchmark::DoNotOptimize(f::edgeDetectedImage(p)); }},
        {"greenKeyCube", [](auto& p, auto&) { benchmark::DoNotOptimize(f::colorCubeFilteredImage(p)); }},
        {"worn", [](auto& p, auto&) { benchmark::DoNotOptimize(f::worn(p)); }},
        {"sharpen", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().getSharpenImage(p, 3.0)); }},
        {"cartoon", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().cartoonizeImageUsingOpenCV(p)); }},
        {"sketch", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().getSketchImageUsingOpenCV(p)); }},
        {"colourSketch", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().sketchConversion(ip().cvMatFromNSImage(p))); }},
        {"retro", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().retroEffectConversion(ip().cvMatFromNSImage(p))); }},
        {"filmGrain", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().filmGrainConversion(ip().cvMatFromNSImage(p))); }},
        {"pinhole", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().pinholeCameraConversion(ip().cvMatFromNSImage(p))); }},
        {"softFocus", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().softFocusConversion(ip().cvMatFromNSImage(p))); }},
        {"blackAndWhite", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().blacknWhiteImage(p)); }},
        {"gaussianBlur", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().blurImageGaussian(p)); }},
        {"hdr", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().applyHDRalgoUsingOpenCv(p, 100)); }},
        {"zoomBlur", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().zoomblurImage(p, 40, {600, 400})); }},
        {"maskedBlur", [](auto& p, auto& m) { benchmark::DoNotOptimize(ip().blurrImage(p, m, 10)); }},
        {"lanczosScale", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().scaleImageWithCenter(p, 1.5f)); }},
        {"gradient", [](auto& p, auto&) {
             // The centre 600, 400 is the middle of the 1200 × 800 photo, as in zoomBlur above;
             // change these if the photo's size changes.
             benchmark::DoNotOptimize(ip().createGradientImage(p, 0, {600, 400}, 500, platform::Color::white(),
                                                               platform::Color::black(), 0));
         }},
        {"coherence", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().applyCoherenceFilterUsingOpencv(p)); }},
        {"twirl", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().twirilEffect(p)); }},
        {"crossFade", [](auto& p, auto& m) { benchmark::DoNotOptimize(ip().vignettewithMaskImage(p, m, 0.5f)); }},
        {"overlay", [](auto& p, auto& m) { benchmark::DoNotOptimize(ip().addOverlayToimage(p, m)); }},
        {"whiteToClear", [](auto& p, auto&) { benchmark::DoNotOptimize(ip().changeWhiteColorTransparent(p)); }},
    };
    return all;
}

void BM_EffectsSuite(benchmark::State& state) {
    // Binds by reference into the static table, so neither the name nor the callable is copied.
    const auto& [name, effect] = effects()[size_t(state.range(0))];
    state.SetLabel(name);
    // Photo and mask are made before the loop and stay out of the timing. They have the same size,
    // so pixels of one match pixels of the other.
    const ImageRef photo = bench::photo(1200, 800);
    const ImageRef mask = bench::ellipseMask(1200, 800);
    for (auto _ : state) effect(photo, mask);
}
// DenseRange includes both ends, hence the size less one: 36 entries give the arguments 0 to 35.
// Wall-clock time is used because CPU time of the calling thread would leave out work done on
// other threads.
BENCHMARK(BM_EffectsSuite)
    ->DenseRange(0, int(effects().size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.3);

}  // namespace
