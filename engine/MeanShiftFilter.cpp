#include "engine/MeanShiftFilter.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/filters/Float4.h"

namespace engine {
namespace {

// Reads of 16 bytes at once run this far past a row's last column.
constexpr int kLanes = 16;

// A level's picture as three planes of bytes, so a window's sums run along
// contiguous bytes; each row is padded for the last read of 16.
struct Planes {
    std::array<cv::Mat, 3> plane;
    int cols = 0, rows = 0;

    explicit Planes(const cv::Mat& bgr) : cols(bgr.cols), rows(bgr.rows) {
        for (cv::Mat& p : plane) p = cv::Mat(rows, cols + kLanes, CV_8UC1, cv::Scalar(0));
        platform::dispatch::parallelRows(rows, cols, [&](int r0, int r1) {
            for (int y = r0; y < r1; ++y) {
                const uchar* in = bgr.ptr<uchar>(y);
                uchar *a = plane[0].ptr<uchar>(y), *b = plane[1].ptr<uchar>(y), *c = plane[2].ptr<uchar>(y);
                for (int x = 0; x < cols; ++x) a[x] = in[3 * x], b[x] = in[3 * x + 1], c[x] = in[3 * x + 2];
            }
        });
    }
    const uchar* row(int c, int y) const { return plane[size_t(c)].ptr<uchar>(y); }
};

// Over the window's pixels whose colour lies within the colour radius of c
// (squared distance at most r2): the sums of their colours, columns and
// rows, and their count.
struct WindowSums {
    int s0 = 0, s1 = 0, s2 = 0, sx = 0, sy = 0, count = 0;
};

using Bytes = uint8_t __attribute__((vector_size(kLanes)));
using Shorts = int16_t __attribute__((vector_size(2 * kLanes)));

int sum(Shorts v) {
    int total = 0;
    for (int i = 0; i < kLanes; ++i) total += v[i];
    return total;
}

// The sums in 16-bit lanes, 16 pixels a step: a colour step is held at 31
// (whose square already passes any radius up to 30), so three squares fit;
// columns and rows count from the window's corner (up to 255 each). Lanes
// are added into the totals every few rows, before they could overflow.
FILTER_KERNEL_CLONES WindowSums windowSums(const Planes& p, int minx, int maxx, int miny, int maxy, int c0, int c1,
                                           int c2, int r2) {
    WindowSums w;
    const int width = maxx - minx + 1;
    const int steps = (width + kLanes - 1) / kLanes;
    // Rows a lane may gather before the sums of colours (255 each) reach 2^15.
    const int rowsPerFlush = std::max(1, 127 / steps);
    Shorts lane;
    for (int i = 0; i < kLanes; ++i) lane[i] = int16_t(i);
    const Shorts k0 = Shorts{} + int16_t(c0), k1 = Shorts{} + int16_t(c1), k2 = Shorts{} + int16_t(c2);
    const Shorts limit = Shorts{} + int16_t(r2), most = Shorts{} + int16_t(31);
    if (r2 > 900 || width > 256 || maxy - miny >= 256) {
        // A wider colour radius than the held steps allow, or a window whose
        // columns or rows would overflow a lane: the plain sums.
        for (int y = miny; y <= maxy; ++y) {
            const uchar *a = p.row(0, y), *b = p.row(1, y), *c = p.row(2, y);
            int n = 0;
            for (int x = minx; x <= maxx; ++x) {
                const int d0 = a[x] - c0, d1 = b[x] - c1, d2 = c[x] - c2;
                const int in = d0 * d0 + d1 * d1 + d2 * d2 <= r2;
                w.s0 += in * a[x], w.s1 += in * b[x], w.s2 += in * c[x], w.sx += in * x, n += in;
            }
            w.count += n, w.sy += y * n;
        }
        return w;
    }
    int relX = 0, relY = 0;
    for (int y0 = miny; y0 <= maxy; y0 += rowsPerFlush) {
        Shorts s0{}, s1{}, s2{}, sx{}, sy{}, n{};
        for (int y = y0; y < std::min(maxy + 1, y0 + rowsPerFlush); ++y) {
            const uchar *a = p.row(0, y) + minx, *b = p.row(1, y) + minx, *c = p.row(2, y) + minx;
            const Shorts yy = Shorts{} + int16_t(y - miny);
            for (int step = 0; step < steps; ++step) {
                Bytes ba, bb, bc;
                std::memcpy(&ba, a + kLanes * step, kLanes);
                std::memcpy(&bb, b + kLanes * step, kLanes);
                std::memcpy(&bc, c + kLanes * step, kLanes);
                const Shorts t0 = __builtin_convertvector(ba, Shorts), t1 = __builtin_convertvector(bb, Shorts),
                             t2 = __builtin_convertvector(bc, Shorts);
                Shorts d0 = t0 - k0, d1 = t1 - k1, d2 = t2 - k2;
                d0 = d0 < 0 ? -d0 : d0, d1 = d1 < 0 ? -d1 : d1, d2 = d2 < 0 ? -d2 : d2;
                d0 = d0 < most ? d0 : most, d1 = d1 < most ? d1 : most, d2 = d2 < most ? d2 : most;
                const Shorts xx = lane + int16_t(kLanes * step);
                const Shorts in = (d0 * d0 + d1 * d1 + d2 * d2 <= limit) & (xx < int16_t(width));
                s0 += t0 & in, s1 += t1 & in, s2 += t2 & in, sx += xx & in, sy += yy & in, n -= in;
            }
        }
        const int count = sum(n);
        w.s0 += sum(s0), w.s1 += sum(s1), w.s2 += sum(s2), relX += sum(sx), relY += sum(sy), w.count += count;
    }
    w.sx = relX + minx * w.count, w.sy = relY + miny * w.count;
    return w;
}

struct Walk {
    float sp;
    int r2, maxCount;
    double epsilon;
};

// One pixel's mean-shift walk from (j, i) on the level, as OpenCV's filter
// takes it; the colour it ends on.
void walkFrom(const Planes& p, const Walk& w, int j, int i, uchar* out) {
    int x0 = j, y0 = i;
    int c0 = p.row(0, i)[j], c1 = p.row(1, i)[j], c2 = p.row(2, i)[j];
    for (int iter = 0; iter < w.maxCount; ++iter) {
        const int minx = std::max(cvRound(x0 - w.sp), 0), miny = std::max(cvRound(y0 - w.sp), 0);
        const int maxx = std::min(cvRound(x0 + w.sp), p.cols - 1), maxy = std::min(cvRound(y0 + w.sp), p.rows - 1);
        const WindowSums s = windowSums(p, minx, maxx, miny, maxy, c0, c1, c2, w.r2);
        if (s.count == 0) break;
        const double icount = 1. / s.count;
        const int x1 = cvRound(s.sx * icount), y1 = cvRound(s.sy * icount);
        const int m0 = cvRound(s.s0 * icount), m1 = cvRound(s.s1 * icount), m2 = cvRound(s.s2 * icount);
        const int moved = std::abs(x1 - x0) + std::abs(y1 - y0) + (m0 - c0) * (m0 - c0) + (m1 - c1) * (m1 - c1) +
                          (m2 - c2) * (m2 - c2);
        const bool stop = (x0 == x1 && y0 == y1) || moved <= w.epsilon;
        x0 = x1, y0 = y1;
        c0 = m0, c1 = m1, c2 = m2;
        if (stop) break;
    }
    out[0] = uchar(c0), out[1] = uchar(c1), out[2] = uchar(c2);
}

// The pixels of a level the finer pass walks again: where the coarser
// level's result differs from one of its eight neighbours by the colour
// radius (squared, at least 16), marked where OpenCV marks it (coarse
// pixel (j, i) at finer column 2j − 1 of row 2i + 1) and grown by one
// pixel each way.
cv::Mat edgesOfCoarser(const cv::Mat& coarser, cv::Size size, int r22) {
    cv::Mat m(size, CV_8UC1, cv::Scalar(0));
    auto far = [&](const cv::Vec3b& a, const cv::Vec3b& b) {
        const int d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
        return d0 * d0 + d1 * d1 + d2 * d2 >= r22;
    };
    platform::dispatch::parallelRows(coarser.rows - 2, coarser.cols, [&](int r0, int r1) {
        for (int i = r0 + 1; i < r1 + 1; ++i) {
            const cv::Vec3b *up = coarser.ptr<cv::Vec3b>(i - 1), *mid = coarser.ptr<cv::Vec3b>(i),
                            *down = coarser.ptr<cv::Vec3b>(i + 1);
            uchar* mark = m.ptr<uchar>(2 * i + 1);
            for (int j = 1; j < coarser.cols - 1; ++j) {
                const cv::Vec3b& c = mid[j];
                mark[2 * j - 1] = far(c, mid[j - 1]) || far(c, mid[j + 1]) || far(c, up[j - 1]) || far(c, up[j]) ||
                                  far(c, up[j + 1]) || far(c, down[j - 1]) || far(c, down[j]) || far(c, down[j + 1]);
            }
        }
    });
    cv::dilate(m, m, cv::Mat());
    return m;
}

// Rows of a level are walked in small groups taken in turn by the pool, as
// their edge pixels (and so their work) vary.
constexpr int kRowsPerTask = 2;

}  // namespace

void pyrMeanShiftFilteringInParallel(const cv::Mat& src, cv::Mat& dst, double spatialRadius, double colourRadius,
                                     int maxLevel, cv::TermCriteria termination) {
    constexpr int kMaxLevels = 8;
    if (src.empty() || src.type() != CV_8UC3 || maxLevel < 0 || maxLevel > kMaxLevels || src.data == dst.data) {
        // What OpenCV does with these, refusals included.
        cv::pyrMeanShiftFiltering(src, dst, spatialRadius, colourRadius, maxLevel, termination);
        return;
    }
    if (!(termination.type & cv::TermCriteria::COUNT)) termination.maxCount = 5;
    termination.maxCount = std::clamp(termination.maxCount, 1, 100);
    if (!(termination.type & cv::TermCriteria::EPS)) termination.epsilon = 1.f;
    termination.epsilon = std::max(termination.epsilon, 0.);
    const int r2 = cvRound(colourRadius * colourRadius), r22 = std::max(r2, 16);

    std::vector<cv::Mat> source(size_t(maxLevel) + 1), result(size_t(maxLevel) + 1);
    source[0] = src;
    for (int level = 1; level <= maxLevel; ++level) {
        const cv::Mat& finer = source[size_t(level) - 1];
        cv::pyrDown(finer, source[size_t(level)], cv::Size((finer.cols + 1) / 2, (finer.rows + 1) / 2));
    }
    dst.create(src.size(), src.type());
    for (int level = maxLevel; level >= 0; --level) {
        const cv::Mat& s = source[size_t(level)];
        cv::Mat& d = level == 0 ? dst : result[size_t(level)];
        cv::Mat walkHere;
        if (level < maxLevel) {
            cv::pyrUp(result[size_t(level) + 1], d, s.size());
            walkHere = edgesOfCoarser(result[size_t(level) + 1], s.size(), r22);
        } else {
            d.create(s.size(), s.type());
        }
        const Planes planes(s);
        const Walk walk{std::max(float(spatialRadius / (1 << level)), 1.0f), r2, termination.maxCount,
                        termination.epsilon};
        const int tasks = (s.rows + kRowsPerTask - 1) / kRowsPerTask;
        platform::dispatch::apply(size_t(tasks), [&](size_t t) {
            const int end = std::min(s.rows, int(t + 1) * kRowsPerTask);
            for (int i = int(t) * kRowsPerTask; i < end; ++i) {
                const uchar* walks = walkHere.empty() ? nullptr : walkHere.ptr<uchar>(i);
                uchar* out = d.ptr<uchar>(i);
                for (int j = 0; j < s.cols; ++j)
                    if (!walks || walks[j]) walkFrom(planes, walk, j, i, out + 3 * j);
            }
        });
    }
}

}  // namespace engine
