#include "Algorithms/GrabCut/GrabCutSolver.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Algorithms/GrabCut/ColourClusters.h"
#include "Algorithms/GrabCut/GridMaxFlow.h"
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

// Sums of one model's samples, per component.
struct Sums {
    double sum[kComponents][3] = {};
    double prod[kComponents][3][3] = {};
    int count[kComponents] = {};

    void add(int ci, const cv::Vec3d& c) {
        for (int i = 0; i < 3; ++i) {
            sum[ci][i] += c[i];
            for (int j = 0; j < 3; ++j) prod[ci][i][j] += c[i] * c[j];
        }
        ++count[ci];
    }
    void add(const Sums& o) {
        for (int ci = 0; ci < kComponents; ++ci) {
            for (int i = 0; i < 3; ++i) {
                sum[ci][i] += o.sum[ci][i];
                for (int j = 0; j < 3; ++j) prod[ci][i][j] += o.prod[ci][i][j];
            }
            count[ci] += o.count[ci];
        }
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
            for (int i = 0; i < 3; ++i) m[i] = s.sum[ci][i] * invN;
            double* c = cov_[ci];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) c[3 * i + j] = s.prod[ci][i][j] * invN - m[i] * m[j];
            // A flat component gets a little white noise, so it can be inverted.
            if (determinant(c) <= std::numeric_limits<double>::epsilon()) {
                constexpr double kVariance = 0.01;
                c[0] += kVariance;
                c[4] += kVariance;
                c[8] += kVariance;
            }
            const double d = determinant(c);
            if (!(d > std::numeric_limits<double>::epsilon())) return false;
            scale_[ci] = 1.0 / std::sqrt(d);
            logScale_[ci] = std::log(scale_[ci]);
            double* v = inv_[ci];
            v[0] = (c[4] * c[8] - c[5] * c[7]) / d;
            v[3] = -(c[3] * c[8] - c[5] * c[6]) / d;
            v[6] = (c[3] * c[7] - c[4] * c[6]) / d;
            v[1] = -(c[1] * c[8] - c[2] * c[7]) / d;
            v[4] = (c[0] * c[8] - c[2] * c[6]) / d;
            v[7] = -(c[0] * c[7] - c[1] * c[6]) / d;
            v[2] = (c[1] * c[5] - c[2] * c[4]) / d;
            v[5] = -(c[0] * c[5] - c[2] * c[3]) / d;
            v[8] = (c[0] * c[4] - c[1] * c[3]) / d;
        }
        return true;
    }

    double component(int ci, const cv::Vec3d& colour) const {
        if (coef_[ci] <= 0) return 0;
        return scale_[ci] * std::exp(-0.5 * distance(ci, colour));
    }
    double probability(const cv::Vec3d& colour) const {
        double p = 0;
        for (int ci = 0; ci < kComponents; ++ci) p += coef_[ci] * component(ci, colour);
        return p;
    }
    // The component most likely to have made the colour. Likelihoods are
    // compared by their logarithms, which spares the exponentials; one whose
    // exponential rounds to zero counts as zero, and ties keep the first.
    int whichComponent(const cv::Vec3d& colour) const {
        int k = 0;
        bool found = false;
        double best = 0;
        for (int ci = 0; ci < kComponents; ++ci) {
            if (coef_[ci] <= 0) continue;
            const double exponent = -0.5 * distance(ci, colour);
            if (exponent < kExpUnderflow) continue;
            const double l = logScale_[ci] + exponent;
            if (!found || l > best) {
                k = ci;
                best = l;
                found = true;
            }
        }
        return k;
    }
    // -log of the colour's likelihood; a colour no component explains
    // costs a finite, overwhelming amount instead of infinity.
    double cost(const cv::Vec3d& colour) const {
        return -std::log(std::max(probability(colour), std::numeric_limits<double>::min()));
    }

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
    // Below this exp() gives zero.
    static constexpr double kExpUnderflow = -745.1332191019412;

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
    double scale_[kComponents] = {};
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
    const double diagonal = kGamma / std::sqrt(2.0);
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
    // into memory taken once. The heap's memory, which a later run takes
    // again without new page faults: these are read in order, so small pages
    // cost nothing.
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
    std::vector<float> bgSamples(3 * bgCount), fgSamples(3 * fgCount);
    forStripes(rgb.rows, kStripes, [&](int s, int y0, int y1) {
        float* toBg = bgSamples.data() + 3 * bgFirst[s];
        float* toFg = fgSamples.data() + 3 * fgFirst[s];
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
    auto seed = [](std::vector<float>& samples, size_t count, Gmm& gmm, cv::RNG& rng) {
        const cv::Mat m(int(count), 3, CV_32F, samples.data());
        cv::Mat clusters;
        colourClusters(m, std::min(kComponents, m.rows), kMeansIterations, clusters, rng);
        // Summed in fixed stripes of the samples, then the stripes in turn.
        std::vector<Sums> part(kStripes);
        forStripes(m.rows, kStripes, [&](int stripe, int first, int end) {
            for (int i = first; i < end; ++i) {
                const float* c = m.ptr<float>(i);
                part[size_t(stripe)].add(clusters.at<int>(i), cv::Vec3d(c[0], c[1], c[2]));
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
            for (int x = 0; x < rgb.cols; ++x) {
                const cv::Vec3d c = colourAt(rgb, y, x);
                if (isBackground(label[x])) bgSums[s].add(bg.whichComponent(c), c);
                else fgSums[s].add(fg.whichComponent(c), c);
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
// How many labels it changed.
int cutArea(const cv::Mat& rgb, cv::Mat& labels, const cv::Rect& area, GridMaxFlow& graph, const Gmm& bg,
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
                        graph.setTerminals(lx, ly, bg.cost(c), fg.cost(c));
                    }
                }
            }
        }
    });
    graph.cut();
    int changed = 0;
    for (int ly = 0; ly < area.height; ++ly) {
        uchar* label = labels.ptr<uchar>(area.y + ly) + area.x;
        for (int lx = 0; lx < area.width; ++lx) {
            if (label[lx] != cv::GC_PR_BGD && label[lx] != cv::GC_PR_FGD) continue;
            const uchar now = graph.inSourceSegment(lx, ly) ? cv::GC_PR_FGD : cv::GC_PR_BGD;
            changed += now != label[lx];
            label[lx] = now;
        }
    }
    return changed;
}

}  // namespace

bool grabCutRect(const cv::Mat& rgb, const cv::Rect& rect, int iterationCount, cv::Mat& labels, cv::Mat& bgModel,
                 cv::Mat& fgModel, bool stopWhenSettled) {
    if (rgb.empty() || rgb.type() != CV_8UC3) return false;
    const cv::Rect r = rect & cv::Rect(cv::Point(0, 0), rgb.size());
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
            if (cutArea(rgb, mask, area, graph, bg, fg) == 0 && stopWhenSettled) break;
        }
    }
    labels = mask;
    bgModel = bg.model();
    fgModel = fg.model();
    return true;
}

}  // namespace algorithms::grabcut
