#include "Algorithms/guidedfilter/GuidedFilter.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "Algorithms/guidedfilter/GuidedFilterImpl.h"
#include "platform/dispatch/Dispatch.h"

// Memory traffic and fresh pages, not arithmetic, bound this filter: each
// stage is one fused pass over its rows, and box means and coefficients are
// written over the buffers they come from instead of into new ones.

namespace algorithms {

namespace {

// Beyond any image side; keeps 2r + 1 far from overflowing.
constexpr int kMaxRadius = 65535;

int poolWidth() { return int(platform::dispatch::concurrency()) + 1; }

// body(y, T()) for every row across the pool, T the working element type.
template <typename Body>
void forEachRow(int depth, int rows, const Body& body) {
    const int bands = std::clamp(rows / 32, 1, poolWidth());
    platform::dispatch::applyInBands(size_t(std::max(rows, 0)), size_t(bands), [&](size_t begin, size_t end) {
        for (int y = int(begin); y < int(end); ++y) {
            if (depth == CV_64F)
                body(y, double());
            else
                body(y, float());
        }
    });
}

// Box means of several matrices, whole images side by side across the pool.
// A box filter keeps its own row buffer, so a mean may be written over its
// source (no fresh pages); a new destination is allocated when it is empty.
struct BoxJob {
    const cv::Mat& src;
    cv::Mat& dst;
};
void boxMeans(std::initializer_list<BoxJob> jobs, int k) {
    const std::vector<BoxJob> list(jobs);
    platform::dispatch::apply(list.size(), [&](size_t i) {
        cv::blur(list[i].src, list[i].dst, cv::Size(k, k), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
    });
}

cv::Mat toWorkDepth(const cv::Mat& I) {
    cv::Mat g;
    I.convertTo(g, I.depth() == CV_64F ? CV_64F : CV_32F);
    return g;
}

// No regularisation at all would divide zero by zero in flat windows; a
// weight of 0 or below takes one at the rounding noise of the window
// statistics instead. Any positive weight is the caller's to choose.
double effectiveEps(const cv::Mat& I, int workDepth, double eps) {
    if (eps > 0) return eps;
    const double range = std::max(cv::norm(I, cv::NORM_INF), 1.0);
    return (workDepth == CV_64F ? 1e-12 : 1e-6) * range * range;
}

}  // namespace

cv::Mat boxMean(const cv::Mat& X, int k) {
    // A submatrix keeps its own border, not its parent's pixels.
    const cv::Mat src = X.isSubmatrix() ? X.clone() : X;
    cv::Mat out;
    boxMeans({{src, out}}, k);
    return out;
}

cv::Mat convertToDepth(const cv::Mat& X, int depth) {
    if (X.depth() == depth) return X;
    cv::Mat out;
    X.convertTo(out, depth, 1.0, 0.0);
    return out;
}

cv::Mat GuidedFilterImpl::apply(const cv::Mat& p, int depth) const {
    const int outDepth = depth < 0 ? p.depth() : depth;
    // filterChannel writes over its input: `own` must not share the caller's data.
    auto filtered = [&](const cv::Mat& own) {
        return convertToDepth(filterChannel(convertToDepth(own, workDepth)), outDepth);
    };
    if (p.channels() == 1) return filtered(p.depth() == workDepth ? p.clone() : p);
    // Split before converting, so only one channel at a time is widened; the
    // split channels are already copies.
    std::vector<cv::Mat> channels;
    cv::split(p, channels);
    platform::dispatch::apply(channels.size(), [&](size_t i) { channels[i] = filtered(channels[i]); });
    cv::Mat result;
    cv::merge(channels, result);
    return result;
}

GuidedFilterMono::GuidedFilterMono(const cv::Mat& I, int windowSide, double eps) : windowSide(windowSide) {
    guide = toWorkDepth(I);
    workDepth = guide.depth();
    size = guide.size();
    this->eps = effectiveEps(I, workDepth, eps);
    guideVariance.create(size, guide.type());
    forEachRow(workDepth, size.height, [&](int y, auto t) {
        using T = decltype(t);
        const T* g = guide.ptr<T>(y);
        T* s = guideVariance.ptr<T>(y);
        for (int x = 0; x < size.width; ++x) s[x] = g[x] * g[x];
    });
    boxMeans({{guide, guideMean}, {guideVariance, guideVariance}}, windowSide);
    forEachRow(workDepth, size.height, [&](int y, auto t) {
        using T = decltype(t);
        const T* m = guideMean.ptr<T>(y);
        T* v = guideVariance.ptr<T>(y);
        for (int x = 0; x < size.width; ++x) v[x] -= m[x] * m[x];
    });
}

cv::Mat GuidedFilterMono::filterChannel(cv::Mat p) const {
    // p becomes mean(p) and then b; gp becomes mean(g p), a, and the result.
    cv::Mat gp(size, guide.type());
    forEachRow(workDepth, size.height, [&](int y, auto t) {
        using T = decltype(t);
        const T *g = guide.ptr<T>(y), *pp = p.ptr<T>(y);
        T* o = gp.ptr<T>(y);
        for (int x = 0; x < size.width; ++x) o[x] = g[x] * pp[x];
    });
    boxMeans({{p, p}, {gp, gp}}, windowSide);
    forEachRow(workDepth, size.height, [&](int y, auto t) {
        using T = decltype(t);
        const T *m = guideMean.ptr<T>(y), *v = guideVariance.ptr<T>(y);
        T *mpb = p.ptr<T>(y), *mgpa = gp.ptr<T>(y);
#pragma GCC ivdep
        for (int x = 0; x < size.width; ++x) {
            const T a = (mgpa[x] - m[x] * mpb[x]) / (v[x] + T(eps));
            mpb[x] -= a * m[x];
            mgpa[x] = a;
        }
    });
    boxMeans({{gp, gp}, {p, p}}, windowSide);
    forEachRow(workDepth, size.height, [&](int y, auto t) {
        using T = decltype(t);
        const T *g = guide.ptr<T>(y), *mb = p.ptr<T>(y);
        T* q = gp.ptr<T>(y);
#pragma GCC ivdep
        for (int x = 0; x < size.width; ++x) q[x] = q[x] * g[x] + mb[x];
    });
    return gp;
}

GuidedFilterColor::GuidedFilterColor(const cv::Mat& I, int windowSide, double eps) : windowSide(windowSide) {
    std::vector<cv::Mat> planes;
    cv::split(I, planes);
    for (int c = 0; c < 3; ++c) guideChannels[c] = toWorkDepth(planes[c]);
    const cv::Mat &c0 = guideChannels[0], &c1 = guideChannels[1], &c2 = guideChannels[2];
    workDepth = c0.depth();
    size = c0.size();
    this->eps = effectiveEps(I, workDepth, eps);
    // The products' means are turned into the inverse entries in place.
    for (cv::Mat* m : {&inverse00, &inverse01, &inverse02, &inverse11, &inverse12, &inverse22}) m->create(size, c0.type());
    forEachRow(workDepth, size.height, [&](int y, auto t) {
        using T = decltype(t);
        const T *g0 = c0.ptr<T>(y), *g1 = c1.ptr<T>(y), *g2 = c2.ptr<T>(y);
        T *p00 = inverse00.ptr<T>(y), *p01 = inverse01.ptr<T>(y), *p02 = inverse02.ptr<T>(y);
        T *p11 = inverse11.ptr<T>(y), *p12 = inverse12.ptr<T>(y), *p22 = inverse22.ptr<T>(y);
#pragma GCC ivdep
        for (int x = 0; x < size.width; ++x) {
            p00[x] = g0[x] * g0[x];
            p01[x] = g0[x] * g1[x];
            p02[x] = g0[x] * g2[x];
            p11[x] = g1[x] * g1[x];
            p12[x] = g1[x] * g2[x];
            p22[x] = g2[x] * g2[x];
        }
    });
    boxMeans({{c0, channelMean0}, {c1, channelMean1}, {c2, channelMean2}, {inverse00, inverse00}, {inverse01, inverse01},
              {inverse02, inverse02}, {inverse11, inverse11}, {inverse12, inverse12}, {inverse22, inverse22}},
             windowSide);
    forEachRow(workDepth, size.height, [&](int y, auto t) {
        using T = decltype(t);
        const T *m0 = channelMean0.ptr<T>(y), *m1 = channelMean1.ptr<T>(y), *m2 = channelMean2.ptr<T>(y);
        T *i00 = inverse00.ptr<T>(y), *i01 = inverse01.ptr<T>(y), *i02 = inverse02.ptr<T>(y);
        T *i11 = inverse11.ptr<T>(y), *i12 = inverse12.ptr<T>(y), *i22 = inverse22.ptr<T>(y);
        const T e = T(this->eps);
#pragma GCC ivdep
        for (int x = 0; x < size.width; ++x) {
            const T s00 = i00[x] - m0[x] * m0[x] + e, s01 = i01[x] - m0[x] * m1[x], s02 = i02[x] - m0[x] * m2[x];
            const T s11 = i11[x] - m1[x] * m1[x] + e, s12 = i12[x] - m1[x] * m2[x];
            const T s22 = i22[x] - m2[x] * m2[x] + e;
            const T a00 = s11 * s22 - s12 * s12, a01 = s12 * s02 - s01 * s22, a02 = s01 * s12 - s11 * s02;
            const T a11 = s00 * s22 - s02 * s02, a12 = s02 * s01 - s00 * s12, a22 = s00 * s11 - s01 * s01;
            const T det = a00 * s00 + a01 * s01 + a02 * s02;
            i00[x] = a00 / det;
            i01[x] = a01 / det;
            i02[x] = a02 / det;
            i11[x] = a11 / det;
            i12[x] = a12 / det;
            i22[x] = a22 / det;
        }
    });
}

cv::Mat GuidedFilterColor::filterChannel(cv::Mat p) const {
    // p and the three products with the guide become their means, then the
    // coefficients b, a0, a1, a2, their means, and the result in w0.
    const cv::Mat &c0 = guideChannels[0], &c1 = guideChannels[1], &c2 = guideChannels[2];
    cv::Mat w0(size, c0.type()), w1(size, c0.type()), w2(size, c0.type());
    forEachRow(workDepth, size.height, [&](int y, auto t) {
        using T = decltype(t);
        const T *g0 = c0.ptr<T>(y), *g1 = c1.ptr<T>(y), *g2 = c2.ptr<T>(y), *pp = p.ptr<T>(y);
        T *o0 = w0.ptr<T>(y), *o1 = w1.ptr<T>(y), *o2 = w2.ptr<T>(y);
#pragma GCC ivdep
        for (int x = 0; x < size.width; ++x) {
            o0[x] = g0[x] * pp[x];
            o1[x] = g1[x] * pp[x];
            o2[x] = g2[x] * pp[x];
        }
    });
    boxMeans({{p, p}, {w0, w0}, {w1, w1}, {w2, w2}}, windowSide);
    forEachRow(workDepth, size.height, [&](int y, auto t) {
        using T = decltype(t);
        const T *m0 = channelMean0.ptr<T>(y), *m1 = channelMean1.ptr<T>(y), *m2 = channelMean2.ptr<T>(y);
        const T *i00 = inverse00.ptr<T>(y), *i01 = inverse01.ptr<T>(y), *i02 = inverse02.ptr<T>(y);
        const T *i11 = inverse11.ptr<T>(y), *i12 = inverse12.ptr<T>(y), *i22 = inverse22.ptr<T>(y);
        T *b = p.ptr<T>(y), *a0 = w0.ptr<T>(y), *a1 = w1.ptr<T>(y), *a2 = w2.ptr<T>(y);
#pragma GCC ivdep
        for (int x = 0; x < size.width; ++x) {
            const T mp = b[x];
            const T cov0 = a0[x] - m0[x] * mp, cov1 = a1[x] - m1[x] * mp, cov2 = a2[x] - m2[x] * mp;
            a0[x] = i00[x] * cov0 + i01[x] * cov1 + i02[x] * cov2;
            a1[x] = i01[x] * cov0 + i11[x] * cov1 + i12[x] * cov2;
            a2[x] = i02[x] * cov0 + i12[x] * cov1 + i22[x] * cov2;
            b[x] = mp - a0[x] * m0[x] - a1[x] * m1[x] - a2[x] * m2[x];
        }
    });
    boxMeans({{p, p}, {w0, w0}, {w1, w1}, {w2, w2}}, windowSide);
    forEachRow(workDepth, size.height, [&](int y, auto t) {
        using T = decltype(t);
        const T *g0 = c0.ptr<T>(y), *g1 = c1.ptr<T>(y), *g2 = c2.ptr<T>(y);
        const T *ma1 = w1.ptr<T>(y), *ma2 = w2.ptr<T>(y), *mb = p.ptr<T>(y);
        T* q = w0.ptr<T>(y);
#pragma GCC ivdep
        for (int x = 0; x < size.width; ++x) q[x] = q[x] * g0[x] + ma1[x] * g1[x] + ma2[x] * g2[x] + mb[x];
    });
    return w0;
}

GuidedFilter::GuidedFilter(const cv::Mat& I, int r, double eps) {
    // The refusal names the filter's source by its short name, whatever the build's paths.
    auto refuse = [](const char* what) {
        cv::error(cv::Error::StsAssert, what, "GuidedFilter", "guidedfilter", __LINE__);
    };
    if (I.channels() != 1 && I.channels() != 3) refuse("I.channels() == 1 || I.channels() == 3");
    if (I.empty() || I.dims != 2) refuse("!I.empty()");
    if (r < 0 || r > kMaxRadius) refuse("0 <= r && r <= 65535");
    if (I.channels() == 1)
        implementation = std::make_unique<GuidedFilterMono>(I, 2 * r + 1, eps);
    else
        implementation = std::make_unique<GuidedFilterColor>(I, 2 * r + 1, eps);
}

GuidedFilter::~GuidedFilter() = default;

cv::Mat GuidedFilter::apply(const cv::Mat& p, int depth) const {
    if (p.empty() || p.dims != 2 || p.size() != implementation->guideSize()) return {};
    if (depth < -1 || depth > CV_16F) return {};
    return implementation->apply(p, depth);
}

cv::Mat applyGuidedFilter(const cv::Mat& I, const cv::Mat& p, int r, double eps, int depth) {
    return GuidedFilter(I, r, eps).apply(p, depth);
}

}  // namespace algorithms
