/*
 * Blurs float RGBA pixels with two one-dimensional passes, along rows from src into dst and then
 * along columns in place on dst. gaussianBlur picks the route by sigma: a weighted sum over a
 * sampled kernel, or two recursive sections run forward and backward. Both routes treat the four
 * channels as independent floats. The passes are split over parallelRows, where each call
 * allocates its own scratch and writes only its own rows or column blocks, so the sole shared
 * state is read-only weights or coefficients.
 */
#include "platform/filters/GaussianBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "platform/filters/FilterNode.h"
#include "platform/filters/Float4.h"

namespace platform::filters {
namespace {

// gaussianBlur and gaussianMargin must switch at this same value, or callers would get a margin
// meant for the other route. A sigma of exactly 3 is already recursive.
constexpr double kRecursiveFrom = 3.0;

// Scratch floats every element of which is written before it is read: no
// zeroing, which would cost a pass of its own.
using Scratch = std::unique_ptr<float[]>;
Scratch scratch(size_t n) { return Scratch(new float[n]); }
// Floats handled side by side by one recursive line group.
constexpr int kLanes = 64;

// ---- Direct kernel

std::vector<float> sampledKernel(double sigma, int radius) {
    // Weight i sits at w[i + radius]. Dividing by the sum makes the weights add up to 1, so a flat
    // area keeps its value: sigma 0.5 with radius 2 gives about 0.0003, 0.106, 0.787, 0.106,
    // 0.0003.
    std::vector<float> w(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += std::exp(-i * i / (2 * sigma * sigma));
    for (int i = -radius; i <= radius; ++i) w[i + radius] = float(std::exp(-i * i / (2 * sigma * sigma)) / sum);
    return w;
}

void directRows(const cv::Mat& src, cv::Mat& m, const std::vector<float>& w) {
    const int radius = int(w.size() / 2), n = m.cols * 4;
    parallelRows(m.rows, m.cols, [&](int r0, int r1) {
        // The row is copied with radius extra pixels at each end. The sums then need no edge
        // tests, and m may be src because nothing is read from the row once it is being written.
        const Scratch padded = scratch(size_t(n + 8 * radius));
        for (int y = r0; y < r1; ++y) {
            const float* in = src.ptr<float>(y);
            float* row = m.ptr<float>(y);
            for (int i = 0; i < radius; ++i) {
                std::copy(in, in + 4, padded.get() + 4 * i);
                std::copy(in + n - 4, in + n, padded.get() + 4 * (radius + m.cols + i));
            }
            std::copy(in, in + n, padded.get() + 4 * radius);
            const float* p = padded.get();
            // The first weight assigns and the rest add, so the row needs no clearing. p starts
            // radius pixels left of the image, which puts the middle weight on the pixel itself.
            for (int i = 0; i < n; ++i) row[i] = w[0] * p[i];
            for (size_t k = 1; k < w.size(); ++k) {
                const float wk = w[k];
                const float* q = p + 4 * k;
                for (int i = 0; i < n; ++i) row[i] += wk * q[i];
            }
        }
    });
}

void directColumns(cv::Mat& m, const std::vector<float>& w) {
    const int radius = int(w.size() / 2), n = m.cols * 4, rows = m.rows;
    // Floats per block, which is 64 pixels. Blocks cover separate columns, so one thread never
    // overwrites what another still has to read.
    constexpr int kBlock = 256;
    const int blocks = (n + kBlock - 1) / kBlock;
    parallelRows(blocks, rows * kBlock / 4, [&](int b0, int b1) {
        const Scratch strip = scratch(size_t(rows + 2 * radius) * kBlock);
        for (int b = b0; b < b1; ++b) {
            const int x0 = b * kBlock, width = std::min(kBlock, n - x0);
            for (int y = -radius; y < rows + radius; ++y) {
                // Clamping the row number repeats the first and last rows past the edges. The
                // whole strip is copied before any output, since the sums overwrite these same
                // columns.
                const float* src = m.ptr<float>(std::clamp(y, 0, rows - 1)) + x0;
                std::copy(src, src + width, strip.get() + size_t(y + radius) * kBlock);
            }
            for (int y = 0; y < rows; ++y) {
                float* out = m.ptr<float>(y) + x0;
                // Strip row y holds image row y − radius, the topmost one that output row y needs.
                // Strip rows stay kBlock floats apart even when the last block is narrower.
                const float* p = strip.get() + size_t(y) * kBlock;
                for (int i = 0; i < width; ++i) out[i] = w[0] * p[i];
                for (size_t k = 1; k < w.size(); ++k) {
                    const float wk = w[k];
                    const float* q = p + k * kBlock;
                    for (int i = 0; i < width; ++i) out[i] += wk * q[i];
                }
            }
        }
    });
}

// ---- Recursive approximation

// One second-order section: forward y[n] = n0 x[n] + n1 x[n−1] − d1 y[n−1] − d2 y[n−2],
// backward z[n] = m1 x[n+1] + m2 x[n+2] − d1 z[n+1] − d2 z[n+2]; the blur is
// the sum over both sections of y + z.
struct Section {
    float n0, n1, m1, m2, d1, d2;
    // The steady output for a constant input of 1: with y unchanging, y · (1 + d1 + d2) = n0 + n1.
    // recurseLines starts from it.
    float forwardGain() const { return (n0 + n1) / (1 + d1 + d2); }
    float backwardGain() const { return (m1 + m2) / (1 + d1 + d2); }
};

// Deriche's fit of exp(−t²/2) for t ≥ 0 as a sum of two damped cosines,
// a·cos(ω t) + b·sin(ω t) times exp(−λ t), with t = x/σ.
std::array<Section, 2> sections(double sigma) {
    struct Term {
        double a, b, lambda, omega;
    };
    constexpr Term kTerms[2] = {{1.6800, 3.7350, 1.7830, 0.6318}, {-0.6803, -0.2598, 1.7230, 1.9970}};
    std::array<double, 6> raw[2];
    double gain = 0;
    for (int k = 0; k < 2; ++k) {
        const Term& t = kTerms[k];
        // Each damped cosine is the real part of a complex exponential, so one step of a pixel
        // multiplies it by this pole. Its magnitude exp(−λ/σ) is below 1, hence the recursion
        // decays; for sigma 3 the first term gives about 0.55.
        const std::complex<double> pole = std::exp(std::complex<double>(-t.lambda, t.omega) / sigma);
        const std::complex<double> residue(t.a / 2, -t.b / 2);
        const double n0 = t.a, n1 = -2 * (residue * std::conj(pole)).real();
        const double d1 = -2 * pole.real(), d2 = std::norm(pole);
        // The backward part is the forward response mirrored, less its sample at zero. Without
        // that subtraction the centre pixel would count twice in y + z.
        const double m1 = n1 - n0 * d1, m2 = -n0 * d2;
        raw[k] = {n0, n1, m1, m2, d1, d2};
        gain += (n0 + n1 + m1 + m2) / (1 + d1 + d2);
    }
    // Only the n and m coefficients are divided by the gain, which brings the total response to a
    // flat image to 1. d1 and d2 set the decay and must stay as they are.
    std::array<Section, 2> s;
    for (int k = 0; k < 2; ++k)
        s[k] = {float(raw[k][0] / gain), float(raw[k][1] / gain), float(raw[k][2] / gain),
                float(raw[k][3] / gain), float(raw[k][4]),        float(raw[k][5])};
    return s;
}

// Runs the filter along `count` elements of `lanes` (≤ kLanes) floats each,
// `stride` floats apart, in place; `forward` holds count × kLanes floats.
FILTER_KERNEL_CLONES void recurseLines(float* __restrict data, int count, int lanes, size_t stride,
                                       const std::array<Section, 2>& s, float* __restrict forward) {
    const Section a = s[0], b = s[1];
    float xp[kLanes], ya1[kLanes], ya2[kLanes], yb1[kLanes], yb2[kLanes];
    // The state starts as if the first element had been repeated forever before the line, which
    // gives the nearest-edge rule without padding. Starting from zero would darken the edges.
    for (int l = 0; l < lanes; ++l) {
        xp[l] = data[l];
        ya1[l] = ya2[l] = a.forwardGain() * data[l];
        yb1[l] = yb2[l] = b.forwardGain() * data[l];
    }
    for (int i = 0; i < count; ++i) {
        const float* x = data + size_t(i) * stride;
        // Forward results go to scratch because the backward run still needs the original input in
        // data.
        float* f = forward + size_t(i) * kLanes;
        for (int l = 0; l < lanes; ++l) {
            const float ya = a.n0 * x[l] + a.n1 * xp[l] - a.d1 * ya1[l] - a.d2 * ya2[l];
            const float yb = b.n0 * x[l] + b.n1 * xp[l] - b.d1 * yb1[l] - b.d2 * yb2[l];
            ya2[l] = ya1[l], ya1[l] = ya, yb2[l] = yb1[l], yb1[l] = yb, xp[l] = x[l];
            f[l] = ya + yb;
        }
    }
    float x1[kLanes], x2[kLanes];
    // Needs count ≥ 1; gaussianBlur returns early on empty images.
    const float* last = data + size_t(count - 1) * stride;
    for (int l = 0; l < lanes; ++l) {
        x1[l] = x2[l] = last[l];
        ya1[l] = ya2[l] = a.backwardGain() * last[l];
        yb1[l] = yb2[l] = b.backwardGain() * last[l];
    }
    for (int i = count - 1; i >= 0; --i) {
        float* x = data + size_t(i) * stride;
        const float* f = forward + size_t(i) * kLanes;
        for (int l = 0; l < lanes; ++l) {
            const float za = a.m1 * x1[l] + a.m2 * x2[l] - a.d1 * ya1[l] - a.d2 * ya2[l];
            const float zb = b.m1 * x1[l] + b.m2 * x2[l] - b.d1 * yb1[l] - b.d2 * yb2[l];
            ya2[l] = ya1[l], ya1[l] = za, yb2[l] = yb1[l], yb1[l] = zb;
            // The original x[l] must move into the history before the next line overwrites it with
            // the result.
            x2[l] = x1[l], x1[l] = x[l];
            x[l] = f[l] + za + zb;
        }
    }
}

void recursiveColumns(cv::Mat& m, const std::array<Section, 2>& s) {
    const int n = m.cols * 4, rows = m.rows;
    const int blocks = (n + kLanes - 1) / kLanes;
    // The row step in floats, not bytes, so rows with padding between them work too.
    const size_t stride = m.step1();
    parallelRows(blocks, rows * kLanes / 4, [&](int b0, int b1) {
        const Scratch forward = scratch(size_t(rows) * kLanes);
        for (int b = b0; b < b1; ++b) {
            const int x0 = b * kLanes;
            recurseLines(m.ptr<float>(0) + x0, rows, std::min(kLanes, n - x0), stride, s, forward.get());
        }
    });
}

// 16 rows of 4 channels fill the 64 lanes.
constexpr int kRowsPerGroup = kLanes / 4;

// Rows y0.. y0 + count of src side by side: pixel x of row y0 + r at
// lines[x · kLanes + 4r], and back into dst.
FILTER_KERNEL_CLONES void gatherRows(const cv::Mat& src, int y0, int count, float* lines) {
    // With fewer than 16 rows the remaining lanes stay unwritten; recursiveRows passes 4 · count
    // lanes, so they are never read.
    for (int r = 0; r < count; ++r) {
        const float* row = src.ptr<float>(y0 + r);
        for (int x = 0; x < src.cols; ++x) store4(lines + size_t(x) * kLanes + 4 * r, load4(row + 4 * x));
    }
}

FILTER_KERNEL_CLONES void scatterRows(const float* lines, int y0, int count, cv::Mat& dst) {
    for (int r = 0; r < count; ++r) {
        float* row = dst.ptr<float>(y0 + r);
        for (int x = 0; x < dst.cols; ++x) store4(row + 4 * x, load4(lines + size_t(x) * kLanes + 4 * r));
    }
}

// Rows are gathered kLanes / 4 at a time into interleaved lines, so the
// recursion runs along x with the rows side by side.
void recursiveRows(const cv::Mat& src, cv::Mat& dst, const std::array<Section, 2>& s) {
    const int cols = dst.cols;
    const int groups = (dst.rows + kRowsPerGroup - 1) / kRowsPerGroup;
    parallelRows(groups, cols * kRowsPerGroup, [&](int g0, int g1) {
        const Scratch lines = scratch(size_t(cols) * kLanes), forward = scratch(size_t(cols) * kLanes);
        for (int g = g0; g < g1; ++g) {
            const int y0 = g * kRowsPerGroup, count = std::min(kRowsPerGroup, dst.rows - y0);
            // A whole group is read before any of it is written back, which lets src and dst be
            // the same image.
            gatherRows(src, y0, count, lines.get());
            recurseLines(lines.get(), cols, 4 * count, kLanes, s, forward.get());
            scatterRows(lines.get(), y0, count, dst);
        }
    });
}

// Rounded up to whole pixels: sigma 1.1 gives 5. At 4σ a weight is about 0.0003 of the centre one.
int directRadius(double sigma) { return int(std::ceil(4 * sigma)); }

}  // namespace

int gaussianMargin(double sigma) {
    // Written as a negation so that NaN also gives 0, matching the plain copy in gaussianBlur.
    if (!(sigma > 0)) return 0;
    // Sigma 2 gives 8 + 2 = 10 and sigma 5 gives 15 + 2 = 17. The recursive response has no fixed
    // end, so its reach is cut at 3σ.
    return (sigma < kRecursiveFrom ? directRadius(sigma) : int(std::ceil(3 * sigma))) + 2;
}

void gaussianBlur(const cv::Mat& src, cv::Mat& dst, double sigma) {
    // dst must already be allocated with the same size and type, as the passes write straight into
    // its rows.
    CV_Assert(src.type() == CV_32FC4 && dst.type() == CV_32FC4 && src.size() == dst.size());
    if (src.empty()) return;
    if (!(sigma > 0)) {
        if (src.data != dst.data) src.copyTo(dst);
        return;
    }
    if (sigma < kRecursiveFrom) {
        const std::vector<float> w = sampledKernel(sigma, directRadius(sigma));
        // Rows go first because they carry the pixels from src to dst; the column pass sees only
        // dst.
        directRows(src, dst, w);
        directColumns(dst, w);
    } else {
        const auto s = sections(sigma);
        recursiveRows(src, dst, s);
        recursiveColumns(dst, s);
    }
}

}  // namespace platform::filters
