/*
 * Checks rectangle arithmetic, affine matrices and the conversion between y-up and Qt's top-left
 * coordinates on small numbers that can be worked by hand. The tests share no state and run in any
 * order. Results are compared exactly where the arithmetic is exact, and within a small tolerance
 * where a rotation brings in rounded sines and cosines.
 */
#include <gtest/gtest.h>

#include "platform/Geometry.h"
#include "platform/QtBridge.h"

using namespace platform;

TEST(Rect, EdgesOfNegativeSizesAreStandardized) {
    // A negative width reaches left from x, so the edges are 10 − 4 = 6 and 10; a negative height
    // gives 14 and 20.
    Rect r(10, 20, -4, -6);
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.minY(), 14);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.standardized(), Rect(6, 14, 4, 6));
}

TEST(Rect, IntersectionUnionAndContainment) {
    Rect a(0, 0, 10, 10), b(5, 5, 10, 10), far(20, 20, 1, 1);
    EXPECT_EQ(a.intersection(b), Rect(5, 5, 5, 5));
    EXPECT_TRUE(a.intersection(far).isEmpty());
    EXPECT_FALSE(a.intersects(far));
    EXPECT_EQ(a.united(b), Rect(0, 0, 15, 15));
    EXPECT_EQ(Rect().united(b), b);
    EXPECT_TRUE(a.contains(Point(0, 0)));
    EXPECT_FALSE(a.contains(Point(10, 5)));  // max edges are outside
    EXPECT_TRUE(a.contains(Rect(1, 1, 9, 9)));
    // Rounded outward: 0.5 to 1.5 and 0.25 to 1.25 both grow to 0 to 2.
    EXPECT_EQ(Rect(0.5, 0.25, 1, 1).integral(), Rect(0, 0, 2, 2));
    EXPECT_EQ(a.insetBy(2, 3), Rect(2, 3, 6, 4));
}

TEST(AffineTransform, ConcatAppliesLeftFirst) {
    // (1 + 10) · 2 = 22; scaling first would give 12.
    auto t = AffineTransform::makeTranslation(10, 0).concat(AffineTransform::makeScale(2, 2));
    EXPECT_EQ(t.apply(Point(1, 1)), Point(22, 2));
    // translated() prepends: the translation happens before the scale.
    auto u = AffineTransform::makeScale(2, 2).translated(10, 0);
    EXPECT_EQ(u.apply(Point(1, 1)), Point(22, 2));
}

TEST(AffineTransform, RotationIsCounterClockwiseWithYUp) {
    Point p = AffineTransform::makeRotation(degreesToRadians(90)).apply(Point(1, 0));
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
}

TEST(AffineTransform, InverseUndoesAndSingularIsKept) {
    auto t = AffineTransform::makeRotation(0.3).translated(4, -2).scaled(3, 0.5);
    Point p = t.inverted().apply(t.apply(Point(7, 9)));
    EXPECT_NEAR(p.x, 7, 1e-9);
    EXPECT_NEAR(p.y, 9, 1e-9);
    auto singular = AffineTransform::makeScale(0, 1);
    EXPECT_EQ(singular.inverted(), singular);
}

TEST(AffineTransform, BoundsOfTurnedRectangle) {
    Rect b = AffineTransform::makeRotation(degreesToRadians(90)).apply(Rect(0, 0, 4, 2));
    EXPECT_NEAR(b.width(), 2, 1e-12);
    EXPECT_NEAR(b.height(), 4, 1e-12);
    // The turn takes (x, y) to (−y, x), so y from 0 to 2 becomes x from −2 to 0.
    EXPECT_NEAR(b.x(), -2, 1e-12);
}

TEST(QtBridge, TopLeftConversionsRoundTrip) {
    Rect r(1, 2, 3, 4);  // in a container 10 high
    QRectF q = toQtTopLeft(r, 10);
    // The top edge is at 2 + 4 = 6, which lies 10 − 6 = 4 below the container's top.
    EXPECT_EQ(q, QRectF(1, 4, 3, 4));
    EXPECT_EQ(fromQtTopLeft(q, 10), r);
    EXPECT_EQ(toQtTopLeft(Point(5, 0), 10), QPointF(5, 10));
    EXPECT_EQ(yUpToQtTopLeft(10).map(QPointF(5, 0)), QPointF(5, 10));
}
