// Stroke records, the brush settings and the brush images by hardness.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "resources/BrushImages.h"
#include "tests/support/Fixtures.h"
#include "tools/AKPaintControl.h"
#include "tools/AKPaintView.h"

using namespace platform;
using namespace tools;
using testing_support::pixelAt;

namespace {

// Checks the path of a brush stroke's settings in two halves. In the first, a step is flattened to
// an array of typed values, read back and compared, alone and then through a session that holds
// several. In the second, a paint control turns line width and hardness into the canvas's point
// size, spacing and brush image, and the generated images are measured pixel by pixel. The step
// made here is the common sample for the record tests; its 66 and 6.6 are also what the control
// gives its canvas by default.
std::shared_ptr<AKPaintStep> sampleStep() {
    return AKPaintStep::initWithColor(Color(1, 1, 0, 1), Point(0.25, 0.5), Point(0.3, 0.5), 66, 0.5f, false, 0.5f,
                                      6.6f);
}

TEST(PaintStepRecord, TheArrayFormHasElevenElementsAndReadsBackEqualInEveryField) {
    const auto step = sampleStep();
    const PaintStepData data = step->data();
    // Stops the test here on a wrong size, since the reads below index the array directly. Each
    // std::get also checks the type held, as it throws on another one.
    ASSERT_EQ(data.size(), 11u);
    EXPECT_EQ(std::get<std::string>(data[0]), "{0.25, 0.5}");
    EXPECT_EQ(std::get<std::string>(data[1]), "{0.3, 0.5}");
    EXPECT_EQ(std::get<double>(data[2]), 1.0);
    EXPECT_EQ(std::get<double>(data[4]), 0.0);
    EXPECT_EQ(std::get<double>(data[6]), 66.0);
    EXPECT_EQ(std::get<bool>(data[8]), false);
    const auto back = AKPaintStep::initWithData(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *step);

    // Points that are not short decimals survive the text too.
    const auto odd = AKPaintStep::initWithColor(Color(0.1, 0.2, 0.3, 0.4), Point(1.0 / 3, 2.0 / 7),
                                                Point(-0.0, 1e-17), 1.5f, 0.07f, true, 1, 0.15f);
    // Neither 1/3 nor 2/7 has a finite decimal form, and 1e-17 written with six fixed decimals
    // would read back as 0, so the text has to carry full double precision.
    EXPECT_EQ(*AKPaintStep::initWithData(odd->data()), *odd);
}

TEST(PaintStepRecord, AMalformedArrayFormMakesNoStep) {
    const PaintStepData good = sampleStep()->data();
    // Each call changes one element of a fresh copy, so a case fails for that element alone.
    auto with = [&](size_t index, PaintStepValue value) {
        PaintStepData d = good;
        d[index] = std::move(value);
        return d;
    };
    PaintStepData shorter = good;
    shorter.pop_back();
    // In order: empty, one element short, a number for a point, no braces, no comma, no closing
    // brace, text for a number, a number for the flag, and the flag's type for a number. Nothing
    // is converted: 0.0 does not pass as false.
    const PaintStepData cases[] = {
        {}, shorter, with(0, 0.25), with(0, std::string("0.25, 0.5")), with(1, std::string("{0.3 0.5}")),
        with(1, std::string("{0.3, 0.5")), with(3, std::string("1")), with(8, 0.0), with(10, true),
    };
    for (const PaintStepData& d : cases) EXPECT_EQ(AKPaintStep::initWithData(d), nullptr);
}

TEST(PaintSession, StepsDataArrayAndClear) {
    AKPaintSession session;
    session.addStep(sampleStep());
    // A null step is dropped, which is why two steps are counted after three calls.
    session.addStep(nullptr);
    session.addStep(AKPaintStep::initWithColor(Color(0, 0, 1, 1), Point(0.1, 0.1), Point(0.1, 0.1), 20.4f, 1, true,
                                               0.5f, 2.04f));
    ASSERT_EQ(session.steps().size(), 2u);
    const AKPaintSteps kept = session.steps();
    std::vector<PaintStepData> array = session.dataArray();
    // A row that makes no step is skipped, and the good rows before it still load in their order.
    array.push_back({std::string("not a step")});
    const auto rebuilt = AKPaintSession::initWithDataArray(array);
    ASSERT_EQ(rebuilt->steps().size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(*rebuilt->steps()[i], *kept[i]);
    session.clear();
    EXPECT_TRUE(session.steps().empty());
    // The list taken before the clear is a copy and keeps its two steps.
    EXPECT_EQ(kept.size(), 2u);
}

TEST(PaintControl, LineWidthAndHardnessSetPointSizeAndSpacing) {
    AKPaintView canvas(Rect(0, 0, 100, 100));
    AKPaintControl control(&canvas);
    // The defaults reach the canvas.
    EXPECT_FLOAT_EQ(canvas.pointSize(), 66);
    EXPECT_FLOAT_EQ(canvas.brushPixelStep(), 6.6f);
    EXPECT_FLOAT_EQ(canvas.hardness(), 0.5f);
    EXPECT_FLOAT_EQ(canvas.pointAlpha(), 0.5f);
    EXPECT_FALSE(canvas.eraser());
    EXPECT_EQ(canvas.brushColor(), Color::clear());
    ASSERT_TRUE(canvas.brush());
    EXPECT_EQ(canvas.brush()->bitmap(), resources::brushImage("Brush_hardness_50", "png")->bitmap());

    struct Case {
        float width, hardness, pointSize, step;
    };
    // The sizes fit width × (1.62 − 0.6 × hardness), with a step of a tenth of that: 40 at
    // hardness 0 gives 40 × 1.62 = 64.8 and 6.48.
    for (const Case& c : {Case{50, 0.5f, 66, 6.6f}, Case{40, 0, 64.8f, 6.48f}, Case{40, 1, 40.8f, 4.08f},
                          Case{20, 1, 20.4f, 2.04f}}) {
        // Hardness goes first because the point size is worked out when the line width is set.
        control.setHardness(c.hardness);
        control.setLineWidth(c.width);
        EXPECT_FLOAT_EQ(canvas.pointSize(), c.pointSize) << c.width << " at " << c.hardness;
        EXPECT_FLOAT_EQ(canvas.brushPixelStep(), c.step) << c.width << " at " << c.hardness;
    }
    // A new hardness waits for the next line width.
    control.setHardness(0.5f);
    control.setLineWidth(20);
    control.setHardness(1);
    EXPECT_FLOAT_EQ(canvas.pointSize(), 26.4f);
    // Setting the same width again must not be skipped as no change: it takes the size from 20 ×
    // 1.32 = 26.4 to 20 × 1.02 = 20.4.
    control.setLineWidth(20);
    EXPECT_FLOAT_EQ(canvas.pointSize(), 20.4f);
    control.setEraser(true);
    EXPECT_TRUE(canvas.eraser());
}

TEST(PaintControl, TheBrushImageFollowsTheHardnessPercentAndFallsBackToTheHardest) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float hardness;
        const char* name;
    };
    // Half a percent gives image 1, so the percent is not cut down to 0. Values out of range are
    // not clamped to the nearer end: −0.2 gets the hardest image, as do NaN and 1e20.
    const Case cases[] = {{0, "Brush_hardness_0"},     {0.07f, "Brush_hardness_7"},   {0.5f, "Brush_hardness_50"},
                          {0.005f, "Brush_hardness_1"}, {1, "Brush_hardness_100"},     {1.5f, "Brush_hardness_100"},
                          {-0.2f, "Brush_hardness_100"}, {nan, "Brush_hardness_100"}, {1e20f, "Brush_hardness_100"}};
    for (const Case& c : cases) {
        const ImageRef expected = resources::brushImage(c.name, "png");
        ASSERT_TRUE(expected) << c.name;
        // Neither the eraser nor the alpha has a say in which image is chosen.
        for (bool eraser : {false, true})
            for (float alpha : {0.5f, 1.0f}) {
                const ImageRef image = AKPaintControl::brushImageWithHardness(c.hardness, eraser, alpha);
                ASSERT_TRUE(image);
                EXPECT_EQ(image->bitmap(), expected->bitmap()) << c.hardness << " should be " << c.name;
            }
    }
}

TEST(BrushImages, SoftAtZeroAHardDiscAtAHundred) {
    // The number must be plain digits from 0 to 100 with no leading zero, sign or trailing text,
    // and the prefix is case-sensitive.
    for (const char* name : {"Brush_hardness_101", "Brush_hardness_07", "Brush_hardness_-1", "Brush_hardness_",
                             "Brush_hardness_5x", "brush_hardness_5"})
        EXPECT_EQ(resources::brushImage(name, "png"), nullptr) << name;
    EXPECT_EQ(resources::brushImage("Brush_hardness_50", "jpg"), nullptr);

    const int n = resources::kBrushImagePixels, c = n / 2;
    const ImageRef soft = resources::brushImage("Brush_hardness_0", "png");
    const ImageRef hard = resources::brushImage("Brush_hardness_100", "png");
    ASSERT_TRUE(soft && hard);
    EXPECT_EQ(soft->size(), Size(n, n));
    // Along the middle row, pixel c + k has its centre (k + 0.5) / c of the
    // radius out. White wherever it covers: the shape is all in the alpha.
    EXPECT_EQ(pixelAt(*soft, c, c).r, 255);
    EXPECT_GE(pixelAt(*soft, c, c).a, 250);
    EXPECT_NEAR(pixelAt(*soft, c + 31, c).a, 128, 8);  // half the radius
    EXPECT_EQ(pixelAt(*soft, n - 1, c).a, 0);
    // Alpha may stay level but never rise on the way out; the loop ends one short so that x + 1
    // stays in the row.
    for (int x = c; x < n - 1; ++x) ASSERT_GE(pixelAt(*soft, x, c).a, pixelAt(*soft, x + 1, c).a) << x;
    for (int k : {0, 31, 57, 60}) EXPECT_EQ(pixelAt(*hard, c + k, c).a, 255) << k;
    // The pixel's centre is 46.5 out on both axes, so 46.5 × √2 ≈ 65.8 from the middle.
    EXPECT_EQ(pixelAt(*hard, c + 46, c + 46).a, 0);  // just beyond the rim, diagonally
    EXPECT_EQ(pixelAt(*hard, 0, 0).a, 0);
    // Coverage grows with hardness.
    auto coverage = [&](int percent) {
        const ImageRef b = resources::brushImage("Brush_hardness_" + std::to_string(percent), "png");
        long sum = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) sum += pixelAt(*b, x, y).a;
        return sum;
    };
    // Starts below any possible sum, so the first image passes even if it covers nothing.
    long last = -1;
    for (int percent : {0, 25, 50, 75, 100}) {
        const long now = coverage(percent);
        EXPECT_GT(now, last) << percent;
        last = now;
    }
    // The alpha sum over 255 is the covered area in pixels, held to within 2% of a full disc of
    // radius c.
    EXPECT_NEAR(double(coverage(100)) / (255.0 * M_PI * c * c), 1, 0.02);
}

}  // namespace
