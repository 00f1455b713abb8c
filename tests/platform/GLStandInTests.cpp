// The software GL context the painting canvas draws with, its view, and
// view opacity.

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <thread>
#include <limits>
#include <vector>

#include "platform/gl/OpenGLView.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Window.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace platform::gl;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

// A context with a w × h surface, viewport and projection over all of it.
struct Canvas {
    Context context;
    int w, h;
    Canvas(int width, int height) : w(width), h(height) {
        context.setSurfaceSize(w, h);
        auto gl = context.makeCurrent();
        gl.viewport(0, 0, w, h);
        gl.ortho(0, w, 0, h, -1, 1);
    }
    // A texture of one texel value everywhere (four equal bytes), bound.
    void bindFlatTexture(Context::Current& gl, uint8_t value, int side = 4) {
        std::vector<uint8_t> bytes(size_t(side * side * 4), value);
        gl.bindTexture(gl.genTexture());
        gl.texImage2D(side, side, bytes.data());
    }
    // The pixel at window coordinates (x up from the bottom row).
    Rgba at(int x, int y) {
        Rgba out{};
        context.withSurface([&](const QImage* s) { out = pixelAt(*s, x, h - 1 - y); });
        return out;
    }
};

TEST(GLStandIn, PointSpritesPaintAndEraseWithTheTwoBlendFunctions) {
    Canvas c(10, 10);
    {
        auto gl = c.context.makeCurrent();
        gl.setBlendEnabled(true);
        gl.blendFunc(BlendFactor::One, BlendFactor::OneMinusSrcAlpha);
        gl.color4f(1, 1, 0, 1);
        c.bindFlatTexture(gl, 255);
        gl.pointSize(4);
        const float at[] = {5, 5};
        gl.drawPoints(at, 1);
    }
    // Pixels whose centres lie in the 4-pixel square around (5, 5).
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 3 && x < 7 && y >= 3 && y < 7;
            EXPECT_EQ(c.at(x, y), (inside ? Rgba{255, 255, 0, 255} : Rgba{0, 0, 0, 0})) << x << "," << y;
        }
    {
        // Erasing with a half-covering brush keeps half of what is there.
        auto gl = c.context.makeCurrent();
        gl.blendFunc(BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha);
        gl.color4f(0, 0, 0, 1);
        c.bindFlatTexture(gl, 128);
        const float at[] = {5, 5};
        gl.drawPoints(at, 1);
        // Painting half-covering blue over a transparent pixel: premultiplied.
        gl.blendFunc(BlendFactor::One, BlendFactor::OneMinusSrcAlpha);
        gl.color4f(0, 0, 1, 1);
        gl.pointSize(1);
        const float corner[] = {0.5f, 0.5f};
        gl.drawPoints(corner, 1);
    }
    // (Straight alpha as read here; stored premultiplied.)
    EXPECT_EQ(c.at(4, 4), (Rgba{255, 255, 0, 127}));
    EXPECT_EQ(c.at(0, 0), (Rgba{0, 0, 255, 128}));
}

TEST(GLStandIn, TexelsModulateTheColourChannelByChannelAndSampleLinearly) {
    Canvas c(8, 8);
    auto gl = c.context.makeCurrent();
    // Blending off: the fragment lands as it is. First byte, first channel.
    const uint8_t texel[] = {10, 20, 30, 200};
    gl.bindTexture(gl.genTexture());
    gl.texImage2D(1, 1, texel);
    gl.color4f(1, 1, 1, 0.5f);
    gl.pointSize(2);
    const float at[] = {2, 2};
    gl.drawPoints(at, 1);
    Rgba out{};
    {
        std::vector<uint8_t> row(8 * 4 * 8);
        gl.readPixels(0, 0, 8, 8, row.data(), 8 * 4);
        // Bottom row first, as GL reads: window row 1 is the second row.
        const uint8_t* p = row.data() + 1 * 8 * 4 + 1 * 4;
        out = {p[0], p[1], p[2], p[3]};
    }
    EXPECT_EQ(out, (Rgba{10, 20, 30, 100}));

    // A texture dark on its left half, bright on its right, magnified onto
    // eight pixels: the values rise from left to right through the middle.
    const uint8_t ramp[] = {0, 0, 0, 0, 255, 255, 255, 255};
    gl.bindTexture(gl.genTexture());
    gl.texImage2D(2, 1, ramp);
    gl.color4f(1, 1, 1, 1);
    gl.pointSize(8);
    const float centre[] = {4, 4};
    gl.drawPoints(centre, 1);
    std::vector<uint8_t> bytes(8 * 8 * 4);
    gl.readPixels(0, 0, 8, 8, bytes.data(), 8 * 4);
    const uint8_t* row = bytes.data() + 4 * 8 * 4;
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[7 * 4], 255);
    for (int x = 1; x < 8; ++x) EXPECT_GE(row[x * 4], row[(x - 1) * 4]);
    EXPECT_GT(row[4 * 4], 0);
    EXPECT_LT(row[3 * 4], 255);
}

TEST(GLStandIn, UnusableSizesAndValuesDrawNothingAndNeverCrash) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Context context;
    const std::pair<int, int> sizes[] = {{0, 5}, {-3, 4}, {70000, 10}, {60000, 60000}};
    for (auto [w, h] : sizes) {
        context.setSurfaceSize(w, h);
        auto gl = context.makeCurrent();
        EXPECT_EQ(gl.surfaceWidth() * gl.surfaceHeight(), 0) << w << "x" << h;
        gl.viewport(0, 0, w, h);
        gl.ortho(0, w, 0, h, -1, 1);
        gl.clear();
        const float at[] = {1, 1};
        gl.drawPoints(at, 1);
        uint8_t out[16] = {};
        gl.readPixels(0, 0, 2, 2, out, 8);
    }
    Canvas c(6, 6);
    auto gl = c.context.makeCurrent();
    gl.ortho(0, nan, 0, 6, -1, 1);  // refused: the projection stays
    gl.color4f(1, 1, 1, 1);
    // Without a texture nothing is drawn.
    gl.pointSize(2);
    const float centre[] = {3, 3};
    gl.drawPoints(centre, 1);
    c.bindFlatTexture(gl, 255);
    const float sizes2[] = {std::numeric_limits<float>::quiet_NaN(), -1, std::numeric_limits<float>::infinity()};
    for (float size : sizes2) {
        gl.pointSize(size);
        gl.drawPoints(centre, 1);
    }
    gl.texImage2D(-1, 5, nullptr);
    gl.texImage2D(0, 0, reinterpret_cast<const uint8_t*>(centre));
    std::vector<uint8_t> bytes(6 * 6 * 4);
    gl.readPixels(0, 0, 6, 6, bytes.data(), 6 * 4);
    for (uint8_t b : bytes) ASSERT_EQ(b, 0);
    // A point whose centre is outside the view is dropped whole; a huge one
    // inside covers the surface.
    gl.pointSize(1e9f);
    const float outside[] = {-1, 3};
    gl.drawPoints(outside, 1);
    gl.readPixels(0, 0, 6, 6, bytes.data(), 6 * 4);
    EXPECT_EQ(bytes[0], 0);
    gl.drawPoints(centre, 1);
    gl.readPixels(0, 0, 6, 6, bytes.data(), 6 * 4);
    for (uint8_t b : bytes) ASSERT_EQ(b, 255);
}

// Paints one dab at the top left of its surface when displayed.
class MarkedView : public OpenGLView {
public:
    using OpenGLView::OpenGLView;
    bool isFlipped() const override { return true; }
    int prepared = 0;
    void prepareOpenGL() override { ++prepared; }
    void drawRect(GraphicsContext&, const Rect&) override {
        auto gl = openGLContext().makeCurrent();
        const int w = gl.surfaceWidth(), h = gl.surfaceHeight();
        gl.viewport(0, 0, w, h);
        gl.ortho(0, w, 0, h, -1, 1);
        gl.color4f(1, 0, 0, 1);
        const uint8_t texel[] = {255, 255, 255, 255};
        gl.bindTexture(gl.genTexture());
        gl.texImage2D(1, 1, texel);
        gl.pointSize(2);
        const float topLeft[] = {1, float(h - 1)};
        gl.drawPoints(topLeft, 1);
    }
};

TEST(OpenGLView, ReadsBackItsWholePixelSurfaceTopRowFirstFromAnyThread) {
    ui::Window window(Rect(100, 100, 400, 300), ui::BorderlessWindowMask);
    auto* view = new MarkedView(Rect(10, 10, 301.7, 200));
    window.contentView()->addSubview(view);
    window.makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->repaint();
    EXPECT_EQ(view->prepared, 1);
    ImageRef shot;
    std::thread reader([&] { shot = view->snapshot(); });
    reader.join();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixelsWide(), 301);
    EXPECT_EQ(shot->pixelsHigh(), 200);
    EXPECT_EQ(shot->size(), Size(301, 200));
    EXPECT_EQ(pixelAt(*shot, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*shot, 0, 199).a, 0);
    // What is shown is the surface.
    const QImage shown = view->grab().toImage();
    EXPECT_EQ(pixelAt(shown, 0, 0), (Rgba{255, 0, 0, 255}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Rect& bad : {Rect(0, 0, 0, 50), Rect(0, 0, -20, 50), Rect(0, 0, nan, 50), Rect(0, 0, 1e12, 10)}) {
        view->setFrame(bad);
        EXPECT_EQ(view->snapshot(), nullptr);
    }
}

TEST(ViewOpacity, AViewAndItsSubviewsAreDrawnAtItsAlpha) {
    ui::View root(Rect(0, 0, 40, 20));
    root.setBackgroundColor(Color::white());
    auto* faded = new ui::View(Rect(0, 0, 20, 20));
    faded->setBackgroundColor(Color(1, 0, 0));
    auto* child = new ui::View(Rect(0, 0, 10, 10));
    child->setBackgroundColor(Color(0, 0, 1));
    faded->addSubview(child);
    root.addSubview(faded);
    EXPECT_EQ(faded->alphaValue(), 1);
    faded->setAlphaValue(0.6);
    faded->setAlphaValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(faded->alphaValue(), 0.6);
    const QImage shot = root.grab().toImage();
    auto near = [](Rgba a, Rgba b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    };
    EXPECT_PRED2(near, pixelAt(shot, 15, 5), (Rgba{255, 102, 102, 255}));  // red at 0.6 over white
    EXPECT_PRED2(near, pixelAt(shot, 5, 15), (Rgba{102, 102, 255, 255}));  // its subview too
    EXPECT_PRED2(near, pixelAt(shot, 30, 5), (Rgba{255, 255, 255, 255}));
    faded->setAlphaValue(7);
    EXPECT_EQ(faded->alphaValue(), 1);
    EXPECT_PRED2(near, pixelAt(root.grab().toImage(), 15, 5), (Rgba{255, 0, 0, 255}));
}

}  // namespace
