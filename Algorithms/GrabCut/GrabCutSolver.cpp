#include "Algorithms/GrabCut/GrabCutSolver.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Algorithms/GrabCut/ColourClusters.h"
#include "Algorithms/GrabCut/GridMaxFlow.h"
#include "Algorithms/GrabCut/Scratch.h"
#include "platform/dispatch/Dispatch.h"

namespace algorithms::grabcut {

namespace {

constexpr int kComponents = 5;
constexpr int kModelSize = kComponents * 13;  // weight, mean (3), covariance (9)
constexpr double kGamma = 50;
constexpr double kLambda = 9 * kGamma;
constexpr int kMeansIterations = 10;
// Rows are summed in this many fixed stripes, whatever the pool's size.
constexpr int kStripes = 64;

bool isBackground(uchar label) { return label == cv::GC_BGD || label == cv::GC_PR_BGD; }

// Sums of one model's samples, per component. The colours are whole
// numbers, so their sums and products are kept exactly, as whole numbers:
// any order of adding gives the doubles that cv::grabCut's sums in picture
// order give.
struct Sums {
    int64_t sum[kComponents][3] = {};
    int64_t prod[kComponents][6] = {};  // 00, 01, 02, 11, 12, 22
    int count[kComponents] = {};

    void add(int ci, int c0, int c1, int c2) {
        int64_t* s = sum[ci];
        s[0] += c0;
        s[1] += c1;
        s[2] += c2;
        int64_t* p = prod[ci];
        p[0] += c0 * c0;
        p[1] += c0 * c1;
        p[2] += c0 * c2;
        p[3] += c1 * c1;
        p[4] += c1 * c2;
        p[5] += c2 * c2;
        ++count[ci];
    }
    void add(const Sums& o) {
        for (int ci = 0; ci < kComponents; ++ci) {
            for (int i = 0; i < 3; ++i) sum[ci][i] += o.sum[ci][i];
            for (int i = 0; i < 6; ++i) prod[ci][i] += o.prod[ci][i];
            count[ci] += o.count[ci];
        }
    }
    double product(int ci, int i, int j) const {
        static constexpr int kAt[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
        return double(prod[ci][kAt[i][j]]);
    }
};

// A Gaussian mixture of colours with cv::grabCut's learning rules.
class Gmm {
public:
    // False when a component's covariance stays singular.
    bool learn(const Sums& s) {
        int total = 0;
        for (int ci = 0; ci < kComponents; ++ci) total += s.count[ci];
        for (int ci = 0; ci < kComponents; ++ci) {
            const int n = s.count[ci];
            if (n == 0) {
                coef_[ci] = 0;
                continue;
            }
            const double invN = 1.0 / n;
            coef_[ci] = double(n) / total;
            double* m = mean_[ci];
            for (int i = 0; i < 3; ++i) m[i] = double(s.sum[ci][i]) * invN;
            double* c = cov_[ci];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) c[3 * i + j] = s.product(ci, i, j) * invN - m[i] * m[j];
            // A flat component gets a little white noise, so it can be inverted.
            double d = determinant(c);
            if (d <= 1e-6) {
                constexpr double kVariance = 0.01;
                c[0] += kVariance;
                c[4] += kVariance;
                c[8] += kVariance;
                d = determinant(c);
            }
            if (!(d > std::numeric_limits<double>::epsilon())) return false;
            determinant_[ci] = d;
            logScale_[ci] = std::log(1.0 / std::sqrt(d));
            const double invD = 1.0 / d;
            double* v = inv_[ci];
            v[0] = (c[4] * c[8] - c[5] * c[7]) * invD;
            v[3] = -(c[3] * c[8] - c[5] * c[6]) * invD;
            v[6] = (c[3] * c[7] - c[4] * c[6]) * invD;
            v[1] = -(c[1] * c[8] - c[2] * c[7]) * invD;
            v[4] = (c[0] * c[8] - c[2] * c[6]) * invD;
            v[7] = -(c[0] * c[7] - c[1] * c[6]) * invD;
            v[2] = (c[1] * c[5] - c[2] * c[4]) * invD;
            v[5] = -(c[0] * c[5] - c[2] * c[3]) * invD;
            v[8] = (c[0] * c[4] - c[1] * c[3]) * invD;
        }
        return true;
    }

    double component(int ci, const cv::Vec3d& colour) const {
        if (coef_[ci] <= 0) return 0;
        return 1.0 / std::sqrt(determinant_[ci]) * std::exp(-0.5 * distance(ci, colour));
    }
    double probability(const cv::Vec3d& colour) const {
        double p = 0;
        for (int ci = 0; ci < kComponents; ++ci) p += coef_[ci] * component(ci, colour);
        return p;
    }
    // The component most likely to have made the colour; one whose
    // likelihood rounds to zero is never chosen, and ties keep the first.
    // The likelihoods are compared by their logarithms, which spares the
    // exponentials; where the two best come close, or the best is so small
    // that its product loses precision, the products themselves decide, as
    // cv::grabCut compares them.
    int whichComponent(const cv::Vec3d& colour) const {
        int k = -1;
        double best = 0, second = -std::numeric_limits<double>::infinity();
        for (int ci = 0; ci < kComponents; ++ci) {
            if (coef_[ci] <= 0) continue;
            const double l = logScale_[ci] - 0.5 * distance(ci, colour);
            if (k < 0 || l > best) {
                second = k < 0 ? second : best;
                best = l;
                k = ci;
            } else if (l > second) {
                second = l;
            }
        }
        if (k < 0) return 0;
        constexpr double kClose = 1e-9, kSmallest = -650;
        if (best - second > kClose && best > kSmallest) return k;
        k = 0;
        double most = 0;
        for (int ci = 0; ci < kComponents; ++ci) {
            const double p = component(ci, colour);
            if (p > most) {
                k = ci;
                most = p;
            }
        }
        return k;
    }
    // -log of the colour's likelihood: infinite for a colour no component
    // explains.
    double cost(const cv::Vec3d& colour) const { return -std::log(probability(colour)); }

    cv::Mat model() const {
        cv::Mat m(1, kModelSize, CV_64F);
        double* p = m.ptr<double>();
        for (int ci = 0; ci < kComponents; ++ci) {
            p[ci] = coef_[ci];
            for (int i = 0; i < 3; ++i) p[kComponents + 3 * ci + i] = mean_[ci][i];
            for (int i = 0; i < 9; ++i) p[4 * kComponents + 9 * ci + i] = cov_[ci][i];
        }
        return m;
    }

private:
    // The squared Mahalanobis distance of the colour from the component.
    double distance(int ci, const cv::Vec3d& colour) const {
        const double* m = mean_[ci];
        const double* v = inv_[ci];
        const double d0 = colour[0] - m[0], d1 = colour[1] - m[1], d2 = colour[2] - m[2];
        return d0 * (d0 * v[0] + d1 * v[3] + d2 * v[6]) + d1 * (d0 * v[1] + d1 * v[4] + d2 * v[7]) +
               d2 * (d0 * v[2] + d1 * v[5] + d2 * v[8]);
    }
    static double determinant(const double* c) {
        return c[0] * (c[4] * c[8] - c[5] * c[7]) - c[1] * (c[3] * c[8] - c[5] * c[6]) +
               c[2] * (c[3] * c[7] - c[4] * c[6]);
    }

    double coef_[kComponents] = {};
    double mean_[kComponents][3] = {};
    double cov_[kComponents][9] = {};
    double inv_[kComponents][9] = {};
    double determinant_[kComponents] = {};
    double logScale_[kComponents] = {};
};

cv::Vec3d colourAt(const cv::Mat& rgb, int y, int x) {
    const cv::Vec3b& p = rgb.at<cv::Vec3b>(y, x);
    return {double(p[0]), double(p[1]), double(p[2])};
}

// Runs body(stripe, firstRow, endRow) over fixed stripes of `rows` in parallel.
// The work goes through our own pool, whose hand-overs the race checker sees.
template <class Body>
void forStripes(int rows, int stripes, const Body& body) {
    platform::dispatch::applyInBands(size_t(stripes), size_t(stripes), [&](size_t first, size_t end) {
        for (int s = int(first); s < int(end); ++s)
            body(s, int(int64_t(rows) * s / stripes), int(int64_t(rows) * (s + 1) / stripes));
    });
}

// The contrast scale of the whole picture: the inverse of twice the mean
// squared colour step between neighbours.
double contrastScale(const cv::Mat& rgb) {
    std::vector<double> part(kStripes, 0.0);
    forStripes(rgb.rows, kStripes, [&](int s, int y0, int y1) {
        double b = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < rgb.cols; ++x) {
                const cv::Vec3d c = colourAt(rgb, y, x);
                auto step = [&](int yy, int xx) {
                    const cv::Vec3d d = c - colourAt(rgb, yy, xx);
                    b += d.dot(d);
                };
                if (x > 0) step(y, x - 1);
                if (y > 0 && x > 0) step(y - 1, x - 1);
                if (y > 0) step(y - 1, x);
                if (y > 0 && x < rgb.cols - 1) step(y - 1, x + 1);
            }
        part[s] = b;
    });
    double beta = 0;
    for (double b : part) beta += b;
    if (beta <= std::numeric_limits<double>::epsilon()) return 0;
    const double links = 4.0 * rgb.cols * rgb.rows - 3.0 * rgb.cols - 3.0 * rgb.rows + 2.0;
    return 1.0 / (2 * beta / links);
}

// The neighbour links of `area`'s pixels, each pixel's four backward ones
// (left, up-left, up, up-right); links leaving the area are left out.
void setNeighbourLinks(const cv::Mat& rgb, const cv::Rect& area, double beta, GridMaxFlow& graph) {
    const double diagonal = kGamma / std::sqrt(2.0f);
    platform::dispatch::parallelRows(area.height, area.width, [&](int firstRow, int endRow) {
        for (int ly = firstRow; ly < endRow; ++ly) {
            const int y = area.y + ly;
            for (int lx = 0; lx < area.width; ++lx) {
                const int x = area.x + lx;
                const cv::Vec3d c = colourAt(rgb, y, x);
                auto weight = [&](int yy, int xx, double g) {
                    const cv::Vec3d d = c - colourAt(rgb, yy, xx);
                    return g * std::exp(-beta * d.dot(d));
                };
                if (lx > 0) graph.setLink(lx, ly, GridMaxFlow::Left, weight(y, x - 1, kGamma));
                if (lx > 0 && ly > 0) graph.setLink(lx, ly, GridMaxFlow::UpLeft, weight(y - 1, x - 1, diagonal));
                if (ly > 0) graph.setLink(lx, ly, GridMaxFlow::Up, weight(y - 1, x, kGamma));
                if (ly > 0 && lx < area.width - 1)
                    graph.setLink(lx, ly, GridMaxFlow::UpRight, weight(y - 1, x + 1, diagonal));
            }
        }
    });
}

// Seeds both models from k-means clusters of their samples, as cv::grabCut
// does (background first, from the thread's generator).
bool initialModels(const cv::Mat& rgb, const cv::Mat& labels, Gmm& bg, Gmm& fg) {
    // The samples of each model in the picture's order, gathered in stripes
    // into memory taken once, from the pieces earlier runs let go.
    std::vector<size_t> bgFirst(kStripes + 1, 0), fgFirst(kStripes + 1, 0);
    forStripes(rgb.rows, kStripes, [&](int s, int y0, int y1) {
        size_t n = 0;
        for (int y = y0; y < y1; ++y) {
            const uchar* label = labels.ptr<uchar>(y);
            for (int x = 0; x < rgb.cols; ++x) n += isBackground(label[x]);
        }
        bgFirst[s + 1] = n;
        fgFirst[s + 1] = size_t(y1 - y0) * size_t(rgb.cols) - n;
    });
    for (int s = 0; s < kStripes; ++s) {
        bgFirst[s + 1] += bgFirst[s];
        fgFirst[s + 1] += fgFirst[s];
    }
    const size_t bgCount = bgFirst[kStripes], fgCount = fgFirst[kStripes];
    if (bgCount == 0 || fgCount == 0) return false;
    size_t bytes = 0;
    Scratch::bytesFor<float>(bytes, 3 * bgCount);
    Scratch::bytesFor<float>(bytes, 3 * fgCount);
    Scratch scratch(bytes);
    float* const bgSamples = scratch.take<float>(3 * bgCount);
    float* const fgSamples = scratch.take<float>(3 * fgCount);
    forStripes(rgb.rows, kStripes, [&](int s, int y0, int y1) {
        float* toBg = bgSamples + 3 * bgFirst[s];
        float* toFg = fgSamples + 3 * fgFirst[s];
        for (int y = y0; y < y1; ++y) {
            const uchar* label = labels.ptr<uchar>(y);
            const cv::Vec3b* p = rgb.ptr<cv::Vec3b>(y);
            for (int x = 0; x < rgb.cols; ++x) {
                float*& to = isBackground(label[x]) ? toBg : toFg;
                *to++ = p[x][0];
                *to++ = p[x][1];
                *to++ = p[x][2];
            }
        }
    });
    auto seed = [](float* samples, size_t count, Gmm& gmm, cv::RNG& rng) {
        const cv::Mat m(int(count), 3, CV_32F, samples);
        cv::Mat clusters;
        colourClusters(m, std::min(kComponents, m.rows), kMeansIterations, clusters, rng);
        // Summed in fixed stripes of the samples, then the stripes in turn.
        std::vector<Sums> part(kStripes);
        forStripes(m.rows, kStripes, [&](int stripe, int first, int end) {
            for (int i = first; i < end; ++i) {
                const float* c = m.ptr<float>(i);
                part[size_t(stripe)].add(clusters.at<int>(i), int(c[0]), int(c[1]), int(c[2]));
            }
        });
        Sums s;
        for (const Sums& p : part) s.add(p);
        return gmm.learn(s);
    };
    // The background's clusters draw first from the thread's generator, the
    // foreground's after them: as the background's draws are a fixed count,
    // both cluster side by side, the foreground's from a copy moved past
    // those draws (checked once the background's are done), each side from
    // a copy of its own, whichever thread runs it.
    cv::RNG& rng = cv::theRNG();
    cv::RNG bgRng = rng, fgRng = rng;
    for (int i = 0; i < colourClusterDraws(int(std::min<size_t>(kComponents, bgCount))); ++i) fgRng.next();
    const cv::RNG fgStart = fgRng;
    bool learnt[2] = {false, false};
    platform::dispatch::apply(2, [&](size_t which) {
        learnt[which] = which == 0 ? seed(bgSamples, bgCount, bg, bgRng) : seed(fgSamples, fgCount, fg, fgRng);
    });
    if (bgRng.state != fgStart.state) {
        fgRng = bgRng;
        learnt[1] = seed(fgSamples, fgCount, fg, fgRng);
    }
    rng = fgRng;
    return learnt[0] && learnt[1];
}

// Gives each pixel the nearest component of its model and relearns both
// models from those assignments.
bool relearnModels(const cv::Mat& rgb, const cv::Mat& labels, Gmm& bg, Gmm& fg) {
    std::vector<Sums> bgSums(kStripes), fgSums(kStripes);
    forStripes(rgb.rows, kStripes, [&](int s, int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uchar* label = labels.ptr<uchar>(y);
            const cv::Vec3b* px = rgb.ptr<cv::Vec3b>(y);
            for (int x = 0; x < rgb.cols; ++x) {
                const cv::Vec3b& p = px[x];
                const cv::Vec3d c(p[0], p[1], p[2]);
                if (isBackground(label[x])) bgSums[s].add(bg.whichComponent(c), p[0], p[1], p[2]);
                else fgSums[s].add(fg.whichComponent(c), p[0], p[1], p[2]);
            }
        }
    });
    Sums bgTotal, fgTotal;
    for (int s = 0; s < kStripes; ++s) {
        bgTotal.add(bgSums[s]);
        fgTotal.add(fgSums[s]);
    }
    return bg.learn(bgTotal) && fg.learn(fgTotal);
}

// One graph cut of the area's pixels; the probable labels take its answer.
void cutArea(const cv::Mat& rgb, cv::Mat& labels, const cv::Rect& area, GridMaxFlow& graph, const Gmm& bg,
            const Gmm& fg) {
    // Terminal ties per pixel: to the source (foreground) and to the sink.
    platform::dispatch::parallelRows(area.height, area.width, [&](int firstRow, int endRow) {
        for (int ly = firstRow; ly < endRow; ++ly) {
            const uchar* label = labels.ptr<uchar>(area.y + ly) + area.x;
            for (int lx = 0; lx < area.width; ++lx) {
                switch (label[lx]) {
                    case cv::GC_BGD: graph.setTerminals(lx, ly, 0, kLambda); break;
                    case cv::GC_FGD: graph.setTerminals(lx, ly, kLambda, 0); break;
                    default: {
                        const cv::Vec3d c = colourAt(rgb, area.y + ly, area.x + lx);
                        const double source = bg.cost(c), sink = fg.cost(c);
                        // A colour one model cannot explain at all is tied to
                        // the other side as a sure pixel is, which no cut
                        // moves either; one that neither explains goes with
                        // the foreground, as cv::grabCut's infinite ties do.
                        if (std::isinf(source)) graph.setTerminals(lx, ly, kLambda, 0);
                        else if (std::isinf(sink)) graph.setTerminals(lx, ly, 0, kLambda);
                        else graph.setTerminals(lx, ly, source, sink);
                    }
                }
            }
        }
    });
    graph.cut();
    for (int ly = 0; ly < area.height; ++ly) {
        uchar* label = labels.ptr<uchar>(area.y + ly) + area.x;
        for (int lx = 0; lx < area.width; ++lx) {
            if (label[lx] != cv::GC_PR_BGD && label[lx] != cv::GC_PR_FGD) continue;
            label[lx] = graph.inSourceSegment(lx, ly) ? cv::GC_PR_FGD : cv::GC_PR_BGD;
        }
    }
}

}  // namespace

cv::Rect clampedAsOpenCv(const cv::Rect& rect, cv::Size size) {
    cv::Rect r = rect;
    r.x = std::max(0, r.x);
    r.y = std::max(0, r.y);
    r.width = std::min(r.width, size.width - r.x);
    r.height = std::min(r.height, size.height - r.y);
    if (r.width <= 0 || r.height <= 0) return {};
    return r;
}

bool grabCutRect(const cv::Mat& rgb, const cv::Rect& rect, int iterationCount, cv::Mat& labels, cv::Mat& bgModel,
                 cv::Mat& fgModel) {
    if (rgb.empty() || rgb.type() != CV_8UC3) return false;
    const cv::Rect r = clampedAsOpenCv(rect, rgb.size());
    // Edge indices are ints: eight per pixel of the cut area must fit.
    if (r.empty() || (int64_t(r.width) + 2) * (int64_t(r.height) + 2) * 8 > std::numeric_limits<int>::max())
        return false;
    cv::Mat mask(rgb.size(), CV_8U, cv::Scalar(cv::GC_BGD));
    mask(r).setTo(cv::GC_PR_FGD);
    Gmm bg, fg;
    if (!initialModels(rgb, mask, bg, fg)) return false;
    if (iterationCount > 0) {
        const cv::Rect area =
            cv::Rect(r.x - 1, r.y - 1, r.width + 2, r.height + 2) & cv::Rect(cv::Point(0, 0), rgb.size());
        GridMaxFlow graph(area.width, area.height);
        setNeighbourLinks(rgb, area, contrastScale(rgb), graph);
        for (int i = 0; i < iterationCount; ++i) {
            if (!relearnModels(rgb, mask, bg, fg)) return false;
            cutArea(rgb, mask, area, graph, bg, fg);
        }
    }
    labels = mask;
    bgModel = bg.model();
    fgModel = fg.model();
    return true;
}

}  // namespace algorithms::grabcut
