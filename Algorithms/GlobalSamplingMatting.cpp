/*
 * Estimates opacity and foreground colour for the undecided pixels of a trimap. expandKnownRegions
 * works in place and settles undecided pixels that resemble a nearby known region.
 * globalSamplingMatting gathers known pixels into two lists sorted by brightness, gives each
 * undecided pixel a random pair of list indices, then lowers that pair's cost by trying its
 * neighbours' pairs and brighter samples. The lists must stay fixed once sorted, because pairs
 * refer to samples by index.
 */
#include "Algorithms/GlobalSamplingMatting.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>

namespace algorithms {

namespace {

constexpr uchar kUndecided = 128;
constexpr int kPasses = 10;
// Any fixed seed: the same inputs give the same matte on every run.
constexpr std::mt19937::result_type kSeed = 5489u;

bool isKnown(uchar v) { return v == 0 || v == 255; }

bool validInputs(const cv::Mat& image, const cv::Mat& trimap) {
    return !image.empty() && image.dims == 2 && image.type() == CV_8UC3 && trimap.type() == CV_8UC1 &&
           trimap.size() == image.size();
}

// The products are taken in long long, so large coordinate differences do not overflow int.
long long squaredDistance(cv::Point a, cv::Point b) {
    const long long dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Spatial term of the pair cost: distance to the sample relative to the
// distance to the nearest sample of its kind.
float relativeDistance(cv::Point p, cv::Point sample, float nearest) {
    // A sample at offset (3, 4) is 5 away; with the nearest at 2 the term is 2.5. The nearest
    // sample itself scores about 1. The divisor is not 0 for an undecided pixel, since samples lie
    // only on known ones.
    return float(std::sqrt(double(float(squaredDistance(p, sample)))) / double(nearest));
}

}  // namespace

void expandKnownRegions(cv::InputArray image, cv::Mat& trimap, int passes) {
    const cv::Mat img = image.getMat();
    if (!validInputs(img, trimap)) return;
    // With 10 passes the first reaches 1 pixel at colour tolerance 10 and the last reaches 10
    // pixels at tolerance 1: the farther the neighbour, the closer the match must be. With 0
    // passes only the erosion below runs.
    for (int c = 0; c < passes; ++c) {
        const int r = c + 1;
        const float tolerance = float(passes - c);
        for (int y = 0; y < trimap.rows; ++y)
            for (int x = 0; x < trimap.cols; ++x) {
                uchar& label = trimap.at<uchar>(y, x);
                if (label != kUndecided) continue;
                const cv::Vec3b& I = img.at<cv::Vec3b>(y, x);
                for (int y2 = std::max(0, y - r); y2 <= std::min(trimap.rows - 1, y + r); ++y2)
                    for (int x2 = std::max(0, x - r); x2 <= std::min(trimap.cols - 1, x + r); ++x2) {
                        const uchar v = trimap.at<uchar>(y2, x2);
                        if (!isKnown(v)) continue;
                        // Makes the square window a disc: at r = 1 a diagonal neighbour, about
                        // 1.41 away, is left out. The scan goes on after a match, so the last
                        // matching neighbour in row order decides the label.
                        if (std::sqrt(float((x - x2) * (x - x2) + (y - y2) * (y - y2))) > float(r)) continue;
                        const cv::Vec3b& Q = img.at<cv::Vec3b>(y2, x2);
                        int colour = 0;
                        for (int k = 0; k < 3; ++k) colour += (I[k] - Q[k]) * (I[k] - Q[k]);
                        if (std::sqrt(float(colour)) > tolerance) continue;
                        // Markers, so this pass decides from the labels it started with.
                        label = v == 255 ? 254 : 1;
                    }
            }
        // The markers become known; so do input values 254 and 1.
        trimap.setTo(255, trimap == 254);
        trimap.setTo(0, trimap == 1);
    }
    // A known pixel stays known only where the pixel above and the pixel to
    // its left carry the same label; every other value becomes undecided.
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2, 2));
    cv::Mat foreground = trimap == 255, background = trimap == 0;
    cv::erode(foreground, foreground, element);
    cv::erode(background, background, element);
    // The two masks hold 255 where a label survived, so the complement of their union selects
    // every pixel that is in neither region.
    trimap.setTo(kUndecided, ~(foreground | background));
}

std::vector<cv::Point> collectBoundaryPixels(const cv::Mat& trimap, int v) {
    std::vector<cv::Point> points;
    if (trimap.type() != CV_8UC1) return points;
    // Starting at 1 and stopping one short keeps the four neighbour reads inside the image; fewer
    // than 3 rows or columns give no points.
    for (int x = 1; x < trimap.cols - 1; ++x)
        for (int y = 1; y < trimap.rows - 1; ++y) {
            if (trimap.at<uchar>(y, x) != v) continue;
            if (trimap.at<uchar>(y - 1, x) == kUndecided || trimap.at<uchar>(y + 1, x) == kUndecided ||
                trimap.at<uchar>(y, x - 1) == kUndecided || trimap.at<uchar>(y, x + 1) == kUndecided)
                points.emplace_back(x, y);
        }
    return points;
}

bool intensityLess(const cv::Mat& image, cv::Point p, cv::Point q) {
    const cv::Vec3b &a = image.at<cv::Vec3b>(p), &b = image.at<cv::Vec3b>(q);
    // The bytes are summed as int, up to 765, without wrapping. Equal sums compare false both
    // ways, as std::sort requires.
    return a[0] + a[1] + a[2] < b[0] + b[1] + b[2];
}

float distanceToNearest(const std::vector<cv::Point>& points, cv::Point p) {
    // Squared distances are compared as integers and the root is taken once at the end. Every
    // point is visited, so the cost grows with the list.
    long long best = 2147483648LL;
    for (const cv::Point& q : points) best = std::min(best, squaredDistance(p, q));
    return std::sqrt(float(best));
}

float alphaForPair(const cv::Vec3b& F, const cv::Vec3b& B, const cv::Vec3b& I) {
    float numerator = 0, denominator = 0;
    for (int k = 0; k < 3; ++k) {
        numerator += (float(I[k]) - float(B[k])) * (float(F[k]) - float(B[k]));
        denominator += (float(F[k]) - float(B[k])) * (float(F[k]) - float(B[k]));
    }
    // Projects I - B onto F - B. With grey F 200, B 100 and I 150 this is 15000 / 30000 = 0.5. The
    // small addend avoids 0 / 0 when F equals B, which then gives alpha 0.
    return std::clamp(numerator / (denominator + 0.000001f), 0.0f, 1.0f);
}

float colorFitError(const cv::Vec3b& F, const cv::Vec3b& B, const cv::Vec3b& I, float alpha) {
    float sum = 0;
    for (int k = 0; k < 3; ++k) {
        // For F 200, B 100 and I (150, 150, 180), alpha is 0.6 and the blend is 160, so the
        // differences are -10, -10 and 20 and the error about 24.5.
        const float d = float(I[k]) - (alpha * float(F[k]) + (1 - alpha) * float(B[k]));
        sum += d * d;
    }
    return std::sqrt(sum);
}

void globalSamplingMatting(cv::InputArray image, cv::InputArray trimap, cv::Mat& foreground, cv::Mat& alpha,
                           cv::OutputArray confidence) {
    const cv::Mat img = image.getMat(), tri = trimap.getMat();
    if (!validInputs(img, tri)) {
        foreground.release();
        alpha.release();
        if (confidence.needed()) confidence.release();
        return;
    }
    const int rows = img.rows, cols = img.cols;
    std::mt19937 engine(kSeed);

    std::vector<cv::Point> fgSamples = collectBoundaryPixels(tri, 255), bgSamples = collectBoundaryPixels(tri, 0);
    std::uniform_int_distribution<int> anyColumn(0, cols - 1), anyRow(0, rows - 1);
    // Draws once per boundary pixel; the count is fixed before the lists grow. Draws on undecided
    // pixels add nothing, and repeats are possible. A kind without boundary pixels can still gain
    // samples here.
    for (size_t n = fgSamples.size() + bgSamples.size(); n > 0; --n) {
        const int x = anyColumn(engine), y = anyRow(engine);
        const uchar v = tri.at<uchar>(y, x);
        if (v == 255) fgSamples.emplace_back(x, y);
        if (v == 0) bgSamples.emplace_back(x, y);
    }
    auto darker = [&](cv::Point p, cv::Point q) { return intensityLess(img, p, q); };
    // Sorting makes nearby indices mean similar brightness, which gives the index offsets of the
    // random search their meaning.
    std::sort(fgSamples.begin(), fgSamples.end(), darker);
    std::sort(bgSamples.begin(), bgSamples.end(), darker);

    std::vector<cv::Point> undecided;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            if (tri.at<uchar>(y, x) == kUndecided) undecided.emplace_back(x, y);

    // One entry per image pixel, known ones included, so lookup is by position; only undecided
    // entries are filled in and read.
    std::vector<SamplePair> pairs(size_t(rows) * cols);
    auto pairAt = [&](cv::Point p) -> SamplePair& { return pairs[size_t(p.y) * cols + p.x]; };
    const int fgCount = int(fgSamples.size()), bgCount = int(bgSamples.size());
    const bool sampling = fgCount > 0 && bgCount > 0;
    auto tryPair = [&](cv::Point p, int i, int j) {
        SamplePair& s = pairAt(p);
        const cv::Point pF = fgSamples[size_t(i)], pB = bgSamples[size_t(j)];
        const cv::Vec3b &F = img.at<cv::Vec3b>(pF), &B = img.at<cv::Vec3b>(pB), &I = img.at<cv::Vec3b>(p);
        const float a = alphaForPair(F, B, I);
        const float cost = (relativeDistance(p, pF, s.foregroundDistance) + colorFitError(F, B, I, a)) +
                           relativeDistance(p, pB, s.backgroundDistance);
        // Only a strictly lower cost replaces the pair, so ties keep the current one. The two
        // nearest distances belong to the pixel and are carried over.
        if (cost < s.cost) s = {i, j, s.foregroundDistance, s.backgroundDistance, cost, a};
    };

    if (sampling) {
        // Built only when both lists have samples, since an upper bound of -1 would be invalid.
        std::uniform_int_distribution<int> anyFg(0, fgCount - 1), anyBg(0, bgCount - 1);
        for (const cv::Point& p : undecided) {
            SamplePair& s = pairAt(p);
            s.foregroundIndex = anyFg(engine);
            s.backgroundIndex = anyBg(engine);
            s.foregroundDistance = distanceToNearest(fgSamples, p);
            s.backgroundDistance = distanceToNearest(bgSamples, p);
            // The starting pair has no real cost yet, so the first one tried with a lower cost is
            // taken.
            s.cost = FLT_MAX;
        }
        std::vector<cv::Point> order = undecided;
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const int widest = std::max(fgCount, bgCount);
        for (int pass = 0; pass < kPasses; ++pass) {
            std::shuffle(order.begin(), order.end(), engine);
            for (const cv::Point& p : order)
                for (int y2 = p.y - 1; y2 <= p.y + 1; ++y2)
                    for (int x2 = p.x - 1; x2 <= p.x + 1; ++x2) {
                        // The window includes p itself, so the first pass also scores p's own
                        // random pair. Updates are made in place, so a good pair can travel across
                        // several pixels within one pass.
                        if (x2 < 0 || y2 < 0 || x2 >= cols || y2 >= rows || tri.at<uchar>(y2, x2) != kUndecided) continue;
                        const SamplePair& neighbour = pairs[size_t(y2) * cols + x2];
                        tryPair(p, neighbour.foregroundIndex, neighbour.backgroundIndex);
                    }
            // Offsets are never negative: the search only moves toward
            // brighter samples.
            for (const cv::Point& p : undecided) {
                float radius = float(widest);
                // The radius halves until it drops below 1: a widest of 100 gives 100, 50, 25,
                // 12.5, 6.25, 3.125 and 1.5625, so seven tries.
                for (int k = 1; radius >= 1; ++k) {
                    // The pair is read again at each step, so an improvement moves the start of
                    // the next, narrower try.
                    const int i = pairAt(p).foregroundIndex + int(radius * unit(engine));
                    const int j = pairAt(p).backgroundIndex + int(radius * unit(engine));
                    // Offsets past the end of either list are dropped, not clamped, so the last
                    // samples are not favoured.
                    if (i < fgCount && j < bgCount) tryPair(p, i, j);
                    radius = float(std::pow(0.5, k) * widest);
                }
            }
        }
    }

    // Pixels of any other value are skipped: black, alpha 0, confidence 0.
    cv::Mat fgOut(rows, cols, CV_8UC3, cv::Scalar::all(0)), alphaOut(rows, cols, CV_8U, cv::Scalar(0));
    cv::Mat confidenceOut(rows, cols, CV_8U, cv::Scalar(0));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const uchar v = tri.at<uchar>(y, x);
            if (v == 255) {
                alphaOut.at<uchar>(y, x) = 255;
                confidenceOut.at<uchar>(y, x) = 255;
                fgOut.at<cv::Vec3b>(y, x) = img.at<cv::Vec3b>(y, x);
            } else if (v == 0) {
                confidenceOut.at<uchar>(y, x) = 255;
            } else if (v == kUndecided && sampling) {
                const SamplePair& s = pairs[size_t(y) * cols + x];
                alphaOut.at<uchar>(y, x) = uchar(s.alpha * 255.0f);
                // Both distance terms are about 1 at best, so a perfect colour fit costs about 2
                // and gives confidence 182, while a cost of 12 gives 34.
                confidenceOut.at<uchar>(y, x) = uchar(std::exp(double(s.cost / -6.0f)) * 255.0);
                // Takes the sample's colour, not the pixel's own, which may be mixed with
                // background.
                fgOut.at<cv::Vec3b>(y, x) = img.at<cv::Vec3b>(fgSamples[size_t(s.foregroundIndex)]);
            } else if (v == kUndecided && fgCount > 0) {
                // Nothing to pair with: the kind of known pixel that exists,
                // with confidence 0.
                alphaOut.at<uchar>(y, x) = 255;
                fgOut.at<cv::Vec3b>(y, x) = img.at<cv::Vec3b>(y, x);
            }
        }
    // The results are handed over only after the last read of the inputs, so an output may be the
    // same matrix as an input.
    foreground = fgOut;
    alpha = alphaOut;
    if (confidence.needed()) confidenceOut.copyTo(confidence);
}

}  // namespace algorithms
