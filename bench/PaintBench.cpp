// The painting canvas on a 1200 × 800 preview: one drag step of 10 dabs
// with a 100-point brush, the read-back the mask tasks take, and the replay
// of a 500-step session after a re-layout.

#include <benchmark/benchmark.h>

#include "platform/graphics/GraphicsContext.h"
#include "tools/AKPaintView.h"

namespace {

using namespace platform;
using tools::AKPaintStep;
using tools::AKPaintSteps;
using tools::AKPaintView;

constexpr double kWidth = 1200, kHeight = 800;

// A canvas painting yellow with a hard brush of `size` points, every `step`.
struct Canvas {
    AKPaintView view{Rect(0, 0, kWidth, kHeight)};
    explicit Canvas(float size, float step) {
        view.setBrushColor(Color(1, 1, 0, 1));
        view.setHardness(1);
        view.setPointAlpha(0.5f);
        view.setPointSize(size);
        view.setBrushPixelStep(step);
    }
    // The canvas draws the way it does when shown (window-free here).
    void redraw() {
        Image none;
        GraphicsContext unused(none);
        view.drawRect(unused, Rect(0, 0, kWidth, kHeight));
    }
    void pointer(Point p, bool down) {
        ui::Event e;
        e.locationInWindow = Point(p.x, kHeight - p.y);  // the view is its own window, flipped
        down ? view.mouseDown(e) : view.mouseDragged(e);
    }
};

void BM_PaintStep(benchmark::State& state) {
    Canvas canvas(100, 10);
    canvas.pointer(Point(300, 400), true);
    canvas.redraw();
    bool right = true;
    for (auto _ : state) {
        // 100 points along, a dab every 10: ten dabs.
        canvas.pointer(Point(right ? 400 : 300, 400), false);
        canvas.redraw();
        right = !right;
    }
}
BENCHMARK(BM_PaintStep)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

void BM_PaintSnapshot(benchmark::State& state) {
    Canvas canvas(100, 10);
    canvas.pointer(Point(100, 100), true);
    canvas.pointer(Point(1100, 700), false);
    canvas.redraw();
    for (auto _ : state) benchmark::DoNotOptimize(canvas.view.snapshot());
}
BENCHMARK(BM_PaintSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// 500 drag steps of about 15 points in strokes across the canvas, with the
// editing screen's default custom brush (width 40 at hardness 0.5: 52.8
// points, a dab every 5.28): three dabs a step.
AKPaintSteps session() {
    AKPaintSteps steps;
    const Color yellow(1, 1, 0, 1);
    Point last(0.05, 0.1);
    for (int i = 0; i < 500; ++i) {
        const int row = i / 70, along = i % 70;
        Point next(0.05 + along * (15.0 / kWidth), 0.1 + row * 0.12 + 0.02 * std::sin(along * 0.3));
        if (along == 0) last = next;
        steps.push_back(AKPaintStep::initWithColor(yellow, last, next, 52.8f, 0.5f, false, 0.5f, 5.28f));
        last = next;
    }
    return steps;
}

void BM_PaintReplay(benchmark::State& state) {
    Canvas canvas(52.8f, 5.28f);
    const AKPaintSteps steps = session();
    canvas.view.restoreDrawedPoints(steps);
    for (auto _ : state) {
        canvas.view.clearDrawing();
        canvas.view.restoreDrawedPoints(steps);
    }
}
BENCHMARK(BM_PaintReplay)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
