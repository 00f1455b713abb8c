// A path as the 2-D drawing takes it: the elements of the path in order,
// the last subpath closed unless the path already ends with a close.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/GraphicsPath.h"
#include "tests/support/CaseNames.h"

using namespace platform;

namespace {

using testing_support::PrintTo;

// One letter per element: M move, L line, C curve, Z close.
std::string shape(const std::vector<PathElement>& elements) {
    std::string s;
    for (const PathElement& e : elements) s += "MLCZ"[int(e.type)];
    return s;
}

struct PathCase {
    const char* name;
    std::function<BezierPath()> make;
    const char* expected;  // "" for no path at all
};

const PathCase kPaths[] = {
    {"Empty", [] { return BezierPath(); }, ""},
    {"OpenStroke",
     [] {
         BezierPath p;
         p.moveTo({0, 0});
         p.curveTo({30, 0}, {10, 10}, {20, 10});
         return p;
     },
     "MCZ"},
    {"ClosedByItself",
     [] {
         BezierPath p;
         p.moveTo({0, 0});
         p.lineTo({10, 0});
         p.lineTo({10, 10});
         p.closePath();
         return p;
     },
     "MLLZ"},
    {"RectangleIsFourCornersAndAClose", [] { return BezierPath::rect(Rect(0, 0, 10, 5)); }, "MLLLZ"},
    {"OvalIsFourCurvesAndAClose", [] { return BezierPath::oval(Rect(0, 0, 10, 5)); }, "MCCCCZ"},
    {"SquareCornersForRadiiBelowZero", [] { return BezierPath::roundedRect(Rect(0, 0, 10, 5), -2, -2); }, "MLLLZ"},
    {"AClosedShapeThenAnOpenLine",
     [] {
         BezierPath p = BezierPath::rect(Rect(0, 0, 4, 4));
         p.moveTo({8, 8});
         p.lineTo({9, 9});
         return p;
     },
     "MLLLZMLZ"},
    {"QuadraticCurvesBecomeCubicOnes",
     [] {
         BezierPath p;
         p.moveTo({0, 0});
         p.quadTo({20, 0}, {10, 10});
         return p;
     },
     "MCZ"},
};

class GraphicsPathFromBezierPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(GraphicsPathFromBezierPath, KeepsTheElementsInOrderAndClosesTheEnd) {
    const PathCase& c = GetParam();
    GraphicsPathRef path = graphicsPathFromBezierPath(c.make());
    if (std::string(c.expected).empty()) {
        EXPECT_EQ(path, nullptr);
        return;
    }
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(shape(path->elements()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, GraphicsPathFromBezierPath, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GraphicsPath, PointsCarryOverAndAQuadraticCurveKeepsItsShape) {
    BezierPath p;
    p.moveTo({0, 0});
    p.quadTo({30, 0}, {15, 15});
    GraphicsPathRef path = graphicsPathFromBezierPath(p);
    ASSERT_NE(path, nullptr);
    const PathElement& curve = path->elements()[1];
    // Two thirds of the way from each end to the one control point.
    EXPECT_EQ(curve.points[0], Point(10, 10));
    EXPECT_EQ(curve.points[1], Point(20, 10));
    EXPECT_EQ(curve.points[2], Point(30, 0));
    // A turned path turns its elements too.
    const BezierPath moved = p.transformed(AffineTransform::makeTranslation(5, 1));
    EXPECT_EQ(moved.elements()[1].points[2], Point(35, 1));
}

}  // namespace
