// What the user sees of each tool's outlines, probed on a grab of the
// screen over a plain grey backdrop: a point on each outline, one inside
// the shape and one outside it, one table per tool.

#include "tests/tools/ToolFixture.h"

#include <cmath>

#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using testing_support::Rgba;
using tools_tests::ToolHost;

namespace {

constexpr Rgba kGrey{128, 128, 128, 255};

class ToolOutlines : public ToolHost {
protected:
    void SetUp() override {
        ToolHost::SetUp();
        window.contentView()->setBackgroundColor(Color::fromRGBA8(128, 128, 128));
    }
    // The host's part of the screen, as the display shows it now.
    QImage screenShot() { return testing_support::screenShotOf(*host); }
    // The pixel under a host point (y up).
    static Rgba under(const QImage& shot, Point p) {
        return testing_support::pixelAt(shot, int(std::floor(p.x)), int(std::floor(kH - p.y)));
    }
    void expectProbes(const struct Probe* probes, size_t count);
};

// One point to look at: an outline passes through it (its pixel, or one
// beside it, where antialiasing shares a thin line between two, shows the
// outline's colour), or it lies inside or outside the shape and shows
// exactly what is under it there. A line on whole pixels may be held closer
// than antialiased ones.
struct Probe {
    const char* name;
    Point at;  // host points, y up
    Rgba colour;
    bool onALine;
    int lineTolerance = 40;
};

int distance(Rgba a, Rgba b) {
    const int r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
    return int(std::lround(std::sqrt(double(r * r + g * g + bl * bl))));
}

void ToolOutlines::expectProbes(const Probe* probes, size_t count) {
    // The tool shows once it has drawn: wait for the first line probe.
    QImage shot;
    ASSERT_TRUE(waitUntil([&] {
        shot = screenShot();
        return !shot.isNull() && distance(under(shot, probes[0].at), probes[0].colour) < 40;
    })) << "the first probe never showed";
    for (size_t i = 0; i < count; ++i) {
        const Probe& p = probes[i];
        SCOPED_TRACE(p.name);
        int best = distance(under(shot, p.at), p.colour);
        if (p.onALine)
            for (Point by : {Point(-1, 0), Point(1, 0), Point(0, -1), Point(0, 1)})
                best = std::min(best, distance(under(shot, Point(p.at.x + by.x, p.at.y + by.y)), p.colour));
        const Rgba got = under(shot, p.at);
        EXPECT_LE(best, p.onALine ? p.lineTolerance : 3)
            << "(" << got.r << ", " << got.g << ", " << got.b << ") at " << p.at.x << ", " << p.at.y;
    }
}

// The right-hand x of the oval inscribed in the box, at height y.
double rightOf(const Rect& box, double y) {
    const double a = box.width() / 2, b = box.height() / 2, dy = (y - box.midY()) / b;
    return box.midX() + a * std::sqrt(1 - dy * dy);
}

constexpr Rgba kAmber{250, 186, 26, 255}, kDarkAmber{190, 126, 6, 255};

}  // namespace

// The oval R (100, 60, 200, 180) and its inner oval N, half of it: each
// stroked 2 points in amber with a 1-point dark amber ring inside and
// outside; amber guide lines cross at the centre. Probes on a row clear of
// the handles.
TEST_F(ToolOutlines, TheOvalToolsOutlinesAndGuideLines) {
    const Rect r(100, 60, 200, 180), n(150, 105, 100, 90);
    host->drawOval(r);
    const double y = 175.5;
    auto ring = [&](const Rect& box, double grow) { return Point(rightOf(box.insetBy(-grow, -grow), y), y); };
    const Probe probes[] = {
        {"horizontal guide line", Point(50.5, 150.5), kAmber, true},
        {"vertical guide line", Point(200.5, 20.5), kAmber, true},
        {"outer oval", ring(r, 0), kAmber, true},
        {"its dark ring inside", ring(r, -2), kDarkAmber, true},
        {"its dark ring outside", ring(r, 1), kDarkAmber, true},
        {"inner oval", ring(n, 0), kAmber, true},
        {"its dark ring inside", ring(n, -2), kDarkAmber, true},
        {"its dark ring outside", ring(n, 1), kDarkAmber, true},
        {"inside the oval", Point(170.5, 200.5), kGrey, false},
        {"inside the inner oval", Point(185.5, 160.5), kGrey, false},
        {"outside", Point(30.5, 280.5), kGrey, false},
    };
    expectProbes(probes, std::size(probes));
}

// The auto rectangle (120, 70, 160, 150): a near-black 2-point outline on
// its edges and, a point inside, a 2-point blue one at 0.8.
TEST_F(ToolOutlines, TheAutoRectanglesTwoOutlines) {
    host->drawAutoRect(Rect(120, 70, 160, 150));
    const Rgba black{0, 0, 1, 255}, blueOverGrey{100, 111, 230, 255};
    const Probe probes[] = {
        {"outer outline, left", Point(119.5, 145.5), black, true},
        {"outer outline, right", Point(280.5, 145.5), black, true},
        {"outer outline, top", Point(200.5, 220.5), black, true},
        {"outer outline, bottom", Point(200.5, 69.5), black, true},
        {"inner outline, left", Point(121.5, 145.5), blueOverGrey, true},
        {"inner outline, right", Point(278.5, 145.5), blueOverGrey, true},
        {"inner outline, top", Point(200.5, 218.5), blueOverGrey, true},
        {"inner outline, bottom", Point(200.5, 71.5), blueOverGrey, true},
        {"inside", Point(200.5, 145.5), kGrey, false},
        {"outside", Point(60.5, 145.5), kGrey, false},
    };
    expectProbes(probes, std::size(probes));
}

// The crop frame (100, 60, 210, 150): white 2-point outline with a black
// one at 0.6 just inside, white thirds lines at 0.8 a point thick, white
// corner marks, and black at 0.6 over everything outside.
TEST_F(ToolOutlines, TheCropFramesOutlinesThirdsAndDimming) {
    host->drawCropRect(Rect(100, 60, 210, 150));
    const Rgba white{255, 255, 255, 255}, shade{51, 51, 51, 255}, third{230, 230, 230, 255};
    const Probe probes[] = {
        {"white outline, left", Point(99.5, 90.5), white, true},
        {"white outline, right", Point(310.5, 90.5), white, true},
        {"white outline, bottom", Point(130.5, 59.5), white, true},
        {"white outline, top", Point(130.5, 210.5), white, true},
        {"black outline, left", Point(101.5, 90.5), shade, false},
        {"black outline, top", Point(130.5, 208.5), shade, false},
        {"lower third", Point(150.5, 114.5), third, true},
        {"upper third", Point(150.5, 164.5), third, true},
        {"left third", Point(166.5, 90.5), third, true},
        {"right third", Point(236.5, 90.5), third, true},
        {"top-left corner mark", Point(108.5, 208.5), white, true},
        {"inside", Point(130.5, 90.5), kGrey, false},
        {"outside, dimmed", Point(50.5, 90.5), shade, false},
    };
    expectProbes(probes, std::size(probes));
}

// A horizontal band's bars: amber bars outlined a point wide in dark amber.
TEST_F(ToolOutlines, TheBandsBarsAndTheirOutline) {
    host->updateLineRectOuterFrame(Rect(-10, 40, 420, 220), Rect(-10, 90, 420, 120), 3);
    // Half dark amber, half amber: the outline's pixel, which lies on whole
    // pixels and is told from the bar's amber by 44.
    const Rgba edge{220, 156, 16, 255};
    const int onPixels = 12;
    const Probe probes[] = {
        {"inner bar, low side", Point(50.5, 91.5), kAmber, false},
        {"its outline", Point(50.5, 90.5), edge, true, onPixels},
        {"inner bar, high side", Point(50.5, 211.5), kAmber, false},
        {"its outline", Point(50.5, 213.5), edge, true, onPixels},
        {"outer bar, low side", Point(50.5, 51.5), kAmber, false},
        {"its outline", Point(50.5, 50.5), edge, true, onPixels},
        {"outer bar, high side", Point(50.5, 251.5), kAmber, false},
        {"inside the sharp band", Point(50.5, 150.5), kGrey, false},
        {"outside the feather band", Point(50.5, 20.5), kGrey, false},
    };
    expectProbes(probes, std::size(probes));
}

namespace {

// A corner of the crop frame and the way into the frame from it.
struct CropCorner {
    const char* name;
    Point corner;
    double inX, inY;  // +1 or −1
};
using testing_support::PrintTo;

const CropCorner kCropCorners[] = {
    {"BottomLeft", {100, 60}, 1, 1},
    {"TopLeft", {100, 210}, 1, -1},
    {"BottomRight", {310, 60}, -1, 1},
    {"TopRight", {310, 210}, -1, -1},
};

class CropCornerMark : public ToolOutlines, public ::testing::WithParamInterface<CropCorner> {};

}  // namespace

// Each corner of the crop frame (100, 60, 210, 150) has its white L, the
// mirror image of the others: along the horizontal edge 16 points in from
// the corner, along the vertical one from 1 to 16 points in, each covering
// the edge to 3 points inside; beyond its ends and outside the frame the
// picture is what the frame leaves there.
TEST_P(CropCornerMark, EachCornerHasItsLInsideTheFrame) {
    const CropCorner& c = GetParam();
    host->drawCropRect(Rect(100, 60, 210, 150));
    const Rgba white{255, 255, 255, 255}, shade{51, 51, 51, 255};
    auto at = [&](double along, double across) { return Point(c.corner.x + along * c.inX, c.corner.y + across * c.inY); };
    const Probe probes[] = {
        {"along the horizontal edge", at(10.5, 2.5), white, false},
        {"along the vertical edge", at(2.5, 10.5), white, false},
        {"past the horizontal bar's end", at(20.5, 2.5), kGrey, false},
        {"past the vertical bar's end", at(2.5, 20.5), kGrey, false},
        {"outside, beside the horizontal edge", at(-10.5, 2.5), shade, false},
        {"outside, beside the vertical edge", at(2.5, -10.5), shade, false},
    };
    expectProbes(probes, std::size(probes));
}

INSTANTIATE_TEST_SUITE_P(Table, CropCornerMark, ::testing::ValuesIn(kCropCorners),
                         [](const auto& info) { return std::string(info.param.name); });
