/*
 * Compares the guided filter with answers worked out in other ways, on seeded pictures from
 * testImage. naiveGuidedFilter solves each window by itself in double precision, ximgproc gives a
 * second opinion away from the border, and wholeMatrixSteps repeats the arithmetic in 32-bit
 * float, where the results must be equal and not just close. The remaining tests fix the behaviour
 * around the arithmetic: radius and eps of zero, output depth, untouched inputs, refused arguments
 * and the box mean. applyGuidedFilter takes guide and input in one call, while a GuidedFilter
 * object is built once for a guide and then applied to several inputs.
 */
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/edge_filter.hpp>

#include "Algorithms/guidedfilter/GuidedFilter.h"
#include "Algorithms/guidedfilter/GuidedFilterImpl.h"

using namespace algorithms;

namespace {

// Structure plus noise, so windows see edges, ramps and flat-ish parts.
cv::Mat testImage(int rows, int cols, int type, unsigned seed) {
    cv::Mat m(rows, cols, type);
    cv::RNG rng(seed);
    // The upper bound is exclusive, so the noise lies between 0 and 39.
    rng.fill(m, cv::RNG::UNIFORM, 0, 40);
    cv::Mat ramp(rows, cols, type);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            // The remainder makes a ramp that falls back to 0 after 199, and the right half is
            // raised by 50, which adds a vertical edge.
            double v = (x * 7 + y * 3) % 200 + (x > cols / 2 ? 50 : 0);
            // Each channel gets its own slope, so the channels of a colour guide are not copies of
            // each other. In the third, the highest ramp value is 249 * 3 / 4, cut to 186; with
            // noise of up to 39 that makes 225, so nothing saturates.
            for (int c = 0; c < m.channels(); ++c) ramp.ptr<uchar>(y)[x * m.channels() + c] = uchar(v * (c + 1) / 4);
        }
    return m + ramp;
}

// Every window solved on its own in double precision, mirrored at the border
// exactly like the box means: the least-squares definition of the filter.
cv::Mat naiveGuidedFilter(const cv::Mat& I8, const cv::Mat& p8, int r, double eps) {
    cv::Mat I, p;
    I8.convertTo(I, CV_64F);
    p8.convertTo(p, CV_64F);
    const int rows = I.rows, cols = I.cols, n = I.channels(), side = 2 * r + 1;
    auto at = [&](int y, int x) {
        // Mirrors without repeating the edge pixel: row -1 reads row 1, and row `rows` reads row
        // `rows - 2`.
        y = cv::borderInterpolate(y, rows, cv::BORDER_REFLECT_101);
        x = cv::borderInterpolate(x, cols, cv::BORDER_REFLECT_101);
        return std::pair(y, x);
    };
    auto guide = [&](int y, int x, int c) { return I.ptr<double>(y)[x * n + c]; };
    std::vector<cv::Vec4d> coeff(size_t(rows) * cols);  // a0..a2 (unused beyond n), b
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            cv::Matx33d sxx = cv::Matx33d::zeros();
            cv::Vec3d sx, sxp;
            double sp = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    auto [yy, xx] = at(y + dy, x + dx);
                    // Starts at zero, so a grey guide fills only the first entry and the sums for
                    // the other two channels stay zero.
                    cv::Vec3d g;
                    for (int c = 0; c < n; ++c) g[c] = guide(yy, xx, c);
                    const double v = p.at<double>(yy, xx);
                    sx += g;
                    sxp += g * v;
                    sp += v;
                    sxx += g * g.t();
                }
            const double w = double(side) * side;
            // Covariance as the mean of the products less the product of the means, here between
            // each guide channel and the input; sigma below is the same for the guide with itself.
            cv::Vec3d mu = sx / w, cov = sxp / w - mu * (sp / w);
            cv::Matx33d sigma = sxx * (1.0 / w) - mu * mu.t();
            // eps goes on the channels in use. The unused ones get 1, which keeps the matrix
            // invertible: a grey guide gives diag(variance + eps, 1, 1), and the first coefficient
            // becomes covariance / (variance + eps).
            for (int c = 0; c < 3; ++c) sigma(c, c) += c < n ? eps : 1.0;
            cv::Vec3d a = sigma.inv() * cov;
            for (int c = n; c < 3; ++c) a[c] = 0;
            coeff[size_t(y) * cols + x] = cv::Vec4d(a[0], a[1], a[2], sp / w - a.dot(mu));
        }
    cv::Mat q(rows, cols, CV_64F);
    // Second pass: a pixel lies in many windows, so its result is the mean of their linear models.
    // The coefficients come from the neighbour (yy, xx), but the guide value stays that of the
    // pixel itself.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            double sum = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    auto [yy, xx] = at(y + dy, x + dx);
                    const cv::Vec4d& k = coeff[size_t(yy) * cols + xx];
                    sum += k[3];
                    for (int c = 0; c < n; ++c) sum += k[c] * guide(y, x, c);
                }
            q.at<double>(y, x) = sum / (double(side) * side);
        }
    return q;
}

double maxDifference(const cv::Mat& a, const cv::Mat& b) {
    // cv::norm needs both matrices in one type, and here a float result meets a double reference.
    // The channel counts must already agree.
    cv::Mat a64, b64;
    a.convertTo(a64, CV_64F);
    b.convertTo(b64, CV_64F);
    return cv::norm(a64, b64, cv::NORM_INF);
}

}  // namespace

struct ReferenceCase {
    int guideType;
    // Rows come before columns, while PrintTo writes columns first: {CV_8U, 23, 17, ...} is
    // printed as 17x23.
    int rows, cols, r;
    // Added to variances of values from 0 to 255, so it is measured in squared levels.
    double eps;
};

void PrintTo(const ReferenceCase& c, std::ostream* os) {
    *os << (c.guideType == CV_8U ? "grey" : "colour") << " guide " << c.cols << "x" << c.rows << " r=" << c.r
        << " eps=" << c.eps;
}

class GuidedFilterReference : public ::testing::TestWithParam<ReferenceCase> {};

// Includes the borders, and windows wider than the image (mirrored again).
TEST_P(GuidedFilterReference, MatchesPerWindowLeastSquares) {
    const ReferenceCase c = GetParam();
    const cv::Mat I = testImage(c.rows, c.cols, c.guideType, 1), p = testImage(c.rows, c.cols, CV_8U, 2);
    const cv::Mat expected = naiveGuidedFilter(I, p, c.r, c.eps);
    const cv::Mat ours = applyGuidedFilter(I, p, c.r, c.eps, CV_32F);
    ASSERT_EQ(ours.type(), CV_32F);
    EXPECT_LT(maxDifference(ours, expected), 1e-3);
}

// The last case has windows of side 13 on 9 rows and 7 columns: a window centred on column 0
// reaches column -6, which mirrors to column 6, the far edge.
INSTANTIATE_TEST_SUITE_P(Cases, GuidedFilterReference,
                         ::testing::Values(ReferenceCase{CV_8U, 23, 17, 1, 20.0}, ReferenceCase{CV_8U, 23, 17, 3, 200.0},
                                           ReferenceCase{CV_8UC3, 23, 17, 2, 20.0},
                                           ReferenceCase{CV_8UC3, 19, 26, 4, 650.0},
                                           ReferenceCase{CV_8UC3, 9, 7, 6, 100.0}));

TEST(GuidedFilter, AgreesWithXimgprocAwayFromTheBorder) {
    for (int type : {CV_8U, CV_8UC3}) {
        const cv::Mat I = testImage(90, 120, type, 3), p = testImage(90, 120, CV_8UC3, 4);
        const int r = 5;
        // 0.01 on a 0 to 1 scale, brought to the squared 0 to 255 scale: 650.25.
        const double eps = 0.01 * 255 * 255;
        cv::Mat theirs;
        cv::ximgproc::guidedFilter(I, p, theirs, r, eps, CV_32F);
        const cv::Mat ours = applyGuidedFilter(I, p, r, eps, CV_32F);
        // A result depends on windows up to r away, and each of those on pixels another r away, so
        // the border's influence reaches 2r inwards. With r = 5 a margin of 10 goes on every side,
        // and 100x70 pixels of 120x90 remain.
        const cv::Rect inner(2 * r, 2 * r, I.cols - 4 * r, I.rows - 4 * r);
        EXPECT_LT(maxDifference(ours(inner), theirs(inner)), 0.01) << "guide channels " << I.channels();
    }
}

TEST(GuidedFilter, RadiusZeroReturnsTheInputEvenWithEpsZero) {
    const cv::Mat I = testImage(12, 15, CV_8UC3, 5), p = testImage(12, 15, CV_8UC3, 6);
    // A window of one pixel has no variance and no covariance, so the fit is a = 0 and b = the
    // pixel. With eps 0 the quotient would be 0 / 0, which must not reach the output.
    for (double eps : {0.0, 10.0}) {
        cv::Mat q = applyGuidedFilter(I, p, 0, eps);
        ASSERT_EQ(q.type(), p.type());
        EXPECT_EQ(cv::norm(q, p, cv::NORM_INF), 0.0) << eps;
    }
}

// eps 0 on a flat guide: the variance is zero, yet the output is the input
// smoothed twice by the box mean, with no NaN.
TEST(GuidedFilter, FlatGuideWithEpsZeroSmoothsTwice) {
    const int r = 2;
    const cv::Mat p = testImage(20, 20, CV_8U, 7);
    cv::Mat p32, twice;
    p.convertTo(p32, CV_32F);
    // On a flat guide the slope is 0 and b is the box mean of the input; averaging b over the
    // windows is the second smoothing.
    twice = boxMean(boxMean(p32, 2 * r + 1), 2 * r + 1);
    for (int type : {CV_8U, CV_8UC3}) {
        const cv::Mat I(20, 20, type, cv::Scalar::all(100));
        const cv::Mat q = applyGuidedFilter(I, p, r, 0.0, CV_32F);
        EXPECT_TRUE(cv::checkRange(q));
        EXPECT_LT(maxDifference(q, twice), 1e-2) << "guide channels " << I.channels();
    }
}

TEST(GuidedFilter, FiltersEveryChannelOfTheInputAlike) {
    const cv::Mat I = testImage(16, 18, CV_8U, 8);
    std::vector<cv::Mat> planes;
    // Different seeds make the four planes differ, so channels that were swapped or mixed would
    // show.
    for (unsigned s = 0; s < 4; ++s) planes.push_back(testImage(16, 18, CV_8U, 10 + s));
    cv::Mat p;
    cv::merge(planes, p);
    const GuidedFilter filter(I, 2, 30.0);
    const cv::Mat q = filter.apply(p);
    ASSERT_EQ(q.type(), CV_8UC4);
    std::vector<cv::Mat> out;
    cv::split(q, out);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(cv::norm(out[c], filter.apply(planes[c]), cv::NORM_INF), 0.0);
}

TEST(GuidedFilter, OutputDepthRoundsOrKeepsFloats) {
    const cv::Mat I = testImage(16, 18, CV_8UC3, 9), p = testImage(16, 18, CV_8U, 11);
    const GuidedFilter filter(I, 2, 30.0);
    const cv::Mat q8 = filter.apply(p), q32 = filter.apply(p, CV_32F);
    ASSERT_EQ(q8.type(), CV_8U);
    ASSERT_EQ(q32.type(), CV_32F);
    cv::Mat rounded;
    q32.convertTo(rounded, CV_8U);
    // The 8-bit output must be the float output rounded, not cut off: 2.7 has to become 3.
    EXPECT_EQ(cv::norm(q8, rounded, cv::NORM_INF), 0.0);
    // A 64-bit guide runs in 64-bit: a float input comes back as floats
    // computed in double precision.
    cv::Mat I64, p32;
    I.convertTo(I64, CV_64F);
    p.convertTo(p32, CV_32F);
    const cv::Mat q64 = applyGuidedFilter(I64, p32, 2, 30.0, CV_64F);
    ASSERT_EQ(q64.type(), CV_64F);
    // Floats between 128 and 256 are about 0.000015 apart, too coarse for this bound, so
    // arithmetic done in 32 bits would show.
    EXPECT_LT(maxDifference(q64, naiveGuidedFilter(I, p, 2, 30.0)), 1e-6);
}

// The filter works in place on its own copies: an input already at the
// working depth, of one channel or several, is left as it was.
TEST(GuidedFilter, LeavesAnInputAtTheWorkingDepthUntouched) {
    const GuidedFilter filter(testImage(16, 18, CV_8UC3, 12), 2, 30.0);
    for (int type : {CV_8U, CV_8UC3}) {
        cv::Mat p;
        testImage(16, 18, type, 13).convertTo(p, CV_32F);
        const cv::Mat before = p.clone();
        const cv::Mat first = filter.apply(p);
        EXPECT_EQ(cv::norm(p, before, cv::NORM_INF), 0.0) << type;
        // A second run must repeat the first exactly, which also shows that applying the filter
        // leaves its stored guide data unchanged.
        EXPECT_EQ(cv::norm(filter.apply(p), first, cv::NORM_INF), 0.0) << type;
    }
}

TEST(GuidedFilter, RefusesBadGuidesAndMismatchedInputs) {
    // The exception is caught by hand because its fields are checked too. The condition text is
    // compared literally, so rewording or respacing that assertion in the filter breaks this test.
    try {
        GuidedFilter(cv::Mat(4, 4, CV_8UC4, cv::Scalar::all(1)), 1, 1.0);
        FAIL() << "a four-channel guide was accepted";
    } catch (const cv::Exception& e) {
        EXPECT_EQ(e.code, -215);
        EXPECT_EQ(e.err, "I.channels() == 1 || I.channels() == 3");
        EXPECT_EQ(e.func, "GuidedFilter");
        EXPECT_EQ(e.file, "guidedfilter");
    }
    EXPECT_THROW(GuidedFilter(cv::Mat(), 1, 1.0), cv::Exception);
    EXPECT_THROW(GuidedFilter(cv::Mat(4, 4, CV_8U), -1, 1.0), cv::Exception);
    const GuidedFilter filter(cv::Mat(8, 8, CV_8U, cv::Scalar(3)), 1, 1.0);
    // A bad guide throws in the constructor, but apply answers a wrong size, an empty input or the
    // depth 42 with an empty matrix, which callers have to check for.
    EXPECT_TRUE(filter.apply(cv::Mat(8, 9, CV_8U, cv::Scalar(1))).empty());
    EXPECT_TRUE(filter.apply(cv::Mat()).empty());
    EXPECT_TRUE(filter.apply(cv::Mat(8, 8, CV_8U, cv::Scalar(1)), 42).empty());
}

// The banded box mean equals one whole-image blur, for a caller's submatrix
// too (its own border, not its parent's pixels).
TEST(GuidedFilter, BoxMeanIsOneMirroredBlur) {
    const cv::Mat big = testImage(300, 90, CV_8U, 12);
    cv::Mat f;
    big.convertTo(f, CV_32F);
    // 151 exceeds the width of both matrices. In the 60 column submatrix the radius of 75 mirrors
    // twice: column -75 goes to 75, still outside, and then to 43.
    for (int k : {1, 5, 33, 151}) {
        for (const cv::Mat& m : {f, f(cv::Rect(10, 20, 60, 250))}) {
            cv::Mat expected;
            // cv::blur on a submatrix would read the parent's pixels beyond its edge; the clone
            // has no parent, so its border is mirrored.
            cv::blur(m.clone(), expected, cv::Size(k, k), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
            EXPECT_LT(cv::norm(boxMean(m, k), expected, cv::NORM_INF), 1e-3) << k;
        }
    }
}

// A weight far below the one rounding noise would ask for: windows that
// hold a single step of one level, a variance of about 0.1, are fitted with
// exactly the weight given. One bright corner spans the guide's full range.
TEST(GuidedFilter, SmallPositiveEpsIsKept) {
    const int rows = 20, cols = 20;
    const cv::Mat p = testImage(rows, cols, CV_8U, 3);
    for (int channels : {1, 3}) {
        cv::Mat I(rows, cols, CV_8UC(channels), cv::Scalar::all(0));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                for (int c = 0; c < channels; ++c)
                    if ((x * (3 + c) + y * (5 + 2 * c)) % 7 == 0) I.ptr<uchar>(y)[x * channels + c] = 1;
        // Only the first channel of the last pixel is set.
        I.ptr<uchar>(rows - 1)[(cols - 1) * channels] = 255;
        for (double eps : {0.01, 0.001}) {
            const cv::Mat ours = applyGuidedFilter(I, p, 1, eps, CV_32F);
            EXPECT_LT(maxDifference(ours, naiveGuidedFilter(I, p, 1, eps)), 1e-2) << channels << " " << eps;
        }
    }
}

namespace {

// The filter as OpenCV's whole-matrix operations in 32-bit float, one
// operation a step in the order the steps are written: box means, products
// and sums, the grey form's quotient and the colour form's inverse entries
// divided by the determinant.
cv::Mat wholeMatrixSteps(const cv::Mat& I8, const cv::Mat& p8, int r, double eps) {
    const int k = 2 * r + 1;
    auto mean = [&](const cv::Mat& m) {
        // A new matrix for each call, so no step overwrites an operand that a later one still
        // needs.
        cv::Mat out;
        cv::blur(m, out, cv::Size(k, k), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
        return out;
    };
    auto mul = [](const cv::Mat& a, const cv::Mat& b) {
        cv::Mat out;
        cv::multiply(a, b, out);
        return out;
    };
    auto sub = [](const cv::Mat& a, const cv::Mat& b) {
        cv::Mat out;
        cv::subtract(a, b, out);
        return out;
    };
    auto add = [](const cv::Mat& a, const cv::Mat& b) {
        cv::Mat out;
        cv::add(a, b, out);
        return out;
    };
    auto plusEps = [&](const cv::Mat& a) {
        cv::Mat out;
        cv::add(a, cv::Scalar::all(eps), out);
        return out;
    };
    cv::Mat I, p;
    I8.convertTo(I, CV_32F);
    p8.convertTo(p, CV_32F);
    const cv::Mat meanP = mean(p);
    if (I.channels() == 1) {
        const cv::Mat m = mean(I), variance = sub(mean(mul(I, I)), mul(m, m));
        cv::Mat a;
        // The slope is covariance over variance plus eps, in one division.
        cv::divide(sub(mean(mul(I, p)), mul(m, meanP)), plusEps(variance), a);
        const cv::Mat b = sub(meanP, mul(a, m));
        return add(mul(mean(a), I), mean(b));
    }
    std::vector<cv::Mat> c;
    cv::split(I, c);
    const cv::Mat m[3] = {mean(c[0]), mean(c[1]), mean(c[2])};
    auto s = [&](int i, int j) {
        const cv::Mat v = sub(mean(mul(c[i], c[j])), mul(m[i], m[j]));
        // Only the diagonal entries get eps, as in naiveGuidedFilter.
        return i == j ? plusEps(v) : v;
    };
    const cv::Mat s00 = s(0, 0), s01 = s(0, 1), s02 = s(0, 2), s11 = s(1, 1), s12 = s(1, 2), s22 = s(2, 2);
    // Cofactors of the symmetric 3x3 matrix, kept as six entries in the order 00, 01, 02, 11, 12,
    // 22; the other three are mirror images.
    cv::Mat inv[6] = {sub(mul(s11, s22), mul(s12, s12)), sub(mul(s12, s02), mul(s01, s22)),
                      sub(mul(s01, s12), mul(s11, s02)), sub(mul(s00, s22), mul(s02, s02)),
                      sub(mul(s02, s01), mul(s00, s12)), sub(mul(s00, s11), mul(s01, s01))};
    // Expands the determinant along the first row from the undivided cofactors, so it has to come
    // before the loop that divides them in place.
    const cv::Mat det = add(add(mul(inv[0], s00), mul(inv[1], s01)), mul(inv[2], s02));
    for (cv::Mat& e : inv) cv::divide(e, det, e);
    const cv::Mat &i00 = inv[0], &i01 = inv[1], &i02 = inv[2], &i11 = inv[3], &i12 = inv[4], &i22 = inv[5];
    cv::Mat cov[3];
    for (int j = 0; j < 3; ++j) cov[j] = sub(mean(mul(c[j], p)), mul(m[j], meanP));
    const cv::Mat a0 = add(add(mul(i00, cov[0]), mul(i01, cov[1])), mul(i02, cov[2]));
    const cv::Mat a1 = add(add(mul(i01, cov[0]), mul(i11, cov[1])), mul(i12, cov[2]));
    const cv::Mat a2 = add(add(mul(i02, cov[0]), mul(i12, cov[1])), mul(i22, cov[2]));
    // Subtracts one product at a time from the left. Summing the three products first is the same
    // in algebra but can round differently in float.
    const cv::Mat b = sub(sub(sub(meanP, mul(a0, m[0])), mul(a1, m[1])), mul(a2, m[2]));
    return add(add(add(mul(mean(a0), c[0]), mul(mean(a1), c[1])), mul(mean(a2), c[2])), mean(b));
}

}  // namespace

// Float for float the whole-matrix steps: a reciprocal of the determinant
// multiplied in, which rounds twice, or any other reordering shows.
TEST(GuidedFilter, GivesTheWholeMatrixStepsBitForBit) {
    for (int type : {CV_8U, CV_8UC3})
        for (double eps : {0.01, 20.0}) {
            const cv::Mat I = testImage(21, 27, type, 5), p = testImage(21, 27, CV_8U, 6);
            const cv::Mat ours = applyGuidedFilter(I, p, 2, eps, CV_32F);
            // No tolerance here: the largest difference must be 0. Even a fused multiply-add,
            // which rounds once where these steps round twice, could change a last bit and fail
            // the test.
            EXPECT_EQ(cv::norm(ours, wholeMatrixSteps(I, p, 2, eps), cv::NORM_INF), 0)
                << "guide channels " << I.channels() << ", eps " << eps;
        }
}
