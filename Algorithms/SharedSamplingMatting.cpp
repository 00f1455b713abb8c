/*
 * Estimates how opaque the foreground is at the pixels a trimap leaves open, and writes the result
 * as an 8-bit matte. An image and a trimap are taken in first; computeMatte then runs four phases
 * in a fixed order, since they hand their results on through member tables. Expansion fills
 * labelTable and lists the open pixels in unknownPixels, gathering picks a foreground and
 * background colour pair for these, refinement merges the pairs of nearby pixels, and smoothing
 * turns them into final values in alphaTable. The parallel loops write only to the element or row
 * they own and read tables that an earlier step finished, so the output does not depend on thread
 * timing.
 */
#include "Algorithms/SharedSamplingMatting.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iostream>

#include "platform/dispatch/Dispatch.h"

namespace algorithms {

namespace {

using PixelPosition = SharedSamplingMatting::PixelPosition;
using Color = SharedSamplingMatting::Color;

// Only the two extreme labels count as decided; a grey value such as 1 or 254 is still unknown.
bool isKnown(int32_t label) { return label == 0 || label == 255; }

// Left squared so that expansion can compare it with a squared radius in whole numbers, without a
// root.
int32_t squaredGridDistance(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    return (r1 - r2) * (r1 - r2) + (c1 - c2) * (c1 - c2);
}

// Runs body(i) for every i in [0, count), in chunks across the pool. Each
// body writes only its own elements, so the split cannot change a result.
template <class Body>
void parallelFor(size_t count, size_t chunk, const Body& body) {
    if (count == 0) return;
    // Rounds up so a short tail gets a chunk of its own: 10 items in chunks of 4 make 3 chunks,
    // and the last one covers items 8 and 9 because its end is cut to count.
    const size_t chunks = (count + chunk - 1) / chunk;
    platform::dispatch::apply(chunks, [&](size_t k) {
        const size_t end = std::min(count, (k + 1) * chunk);
        for (size_t i = k * chunk; i < end; ++i) body(i);
    });
}

// Prints the phase's word, runs it and prints the processor time it took.
template <class Phase>
void timedPhase(const char* word, const Phase& phase) {
    // std::clock counts the processor time of the whole process, so a phase spread over several
    // cores can report more seconds than really passed.
    const std::clock_t start = std::clock();
    std::cout << word;
    phase();
    std::cout << "    over!!!" << std::endl;
    std::cout << double(std::clock() - start) / CLOCKS_PER_SEC << std::endl;
}

}  // namespace

SharedSamplingMatting::SharedSamplingMatting() = default;

// ---- Inputs

bool SharedSamplingMatting::acceptImage(const cv::Mat& candidate) {
    // The old tables and pointer go before the candidate is checked, so a refused image leaves
    // pixelData null and computeMatte refuses to run instead of working on the previous picture.
    sampleIndexTable.clear();
    labelTable.clear();
    alphaTable.clear();
    height = width = rowStep = channelCount = 0;
    pixelData = nullptr;
    if (candidate.empty() || candidate.dims != 2 || candidate.depth() != CV_8U || candidate.channels() < 3 ||
        candidate.channels() > 4) {
        std::cout << "Loading Image Failed!" << std::endl;
        image.release();
        matte.release();
        return false;
    }
    // Assigning a cv::Mat shares the pixels instead of copying them. Holding this reference keeps
    // pixelData valid, and it also means that later writes to the caller's pixels show up here.
    image = candidate;
    height = image.rows;
    width = image.cols;
    // The distance between rows counted in channel values, row padding included, so pixelData + r
    // * rowStep + c * channelCount finds a pixel even when the image is a view into a wider one.
    rowStep = int32_t(image.step[0] / image.elemSize1());
    channelCount = image.channels();
    pixelData = image.ptr<unsigned char>(0);
    sampleIndexTable.assign(height, std::vector<int32_t>(width));
    labelTable.assign(height, std::vector<int32_t>(width));
    alphaTable.assign(height, std::vector<int32_t>(width));
    matte.create(height, width, CV_8U);
    return true;
}

// Compares with the height and width of the current image, so the image has to be accepted first
// for the size check to mean anything. computeMatte repeats the check because the image may have
// been replaced since the trimap arrived.
bool SharedSamplingMatting::acceptTrimap(const cv::Mat& candidate) {
    // A larger trimap is read over the image's area only.
    if (!candidate.empty() && candidate.dims == 2 && candidate.depth() == CV_8U && candidate.rows >= height &&
        candidate.cols >= width)
        return true;
    refuseTrimap();
    return false;
}

// One line per refused trimap, however often the matting is then asked for.
void SharedSamplingMatting::refuseTrimap() {
    // The flag is lowered again when a new trimap is handed in, so that one can report its own
    // refusal. Releasing the matte makes writeMatte return false until a later run succeeds.
    if (!trimapRefused) std::cout << "Loading Trimap Failed!" << std::endl;
    trimapRefused = true;
    matte.release();
}

// The image is taken first because the trimap is measured against it. If only the trimap is
// refused, the new image stays in place and the stored trimap is emptied, so an older one cannot
// be paired with it by mistake.
bool SharedSamplingMatting::setImages(const cv::Mat& newImage, const cv::Mat& newTrimap) {
    if (!acceptImage(newImage)) return false;
    trimapRefused = false;
    if (!acceptTrimap(newTrimap)) {
        trimap.release();
        return false;
    }
    trimap = newTrimap;
    return true;
}

// A null path becomes an empty matrix, which is also what imread returns on failure, so both end
// in the same refusal inside acceptImage.
bool SharedSamplingMatting::readImage(const char* path) {
    return acceptImage(path ? cv::imread(path, cv::IMREAD_COLOR) : cv::Mat());
}

// Checks only that something was read. The size is left to computeMatte, which lets the trimap be
// loaded before the image.
bool SharedSamplingMatting::readTrimap(const char* path) {
    trimap = path ? cv::imread(path, cv::IMREAD_COLOR) : cv::Mat();
    trimapRefused = false;
    if (!trimap.empty()) return true;
    refuseTrimap();
    return false;
}

bool SharedSamplingMatting::writeMatte(const char* path) const {
    if (matte.empty() || !path) return false;
    try {
        return cv::imwrite(path, matte);
    } catch (const cv::Exception&) {
        return false;  // no writer for the path's extension
    }
}

// expandKnownPixels appends to unknownPixels, so without this a second run would list the pixels
// of the first one again.
void SharedSamplingMatting::resetWork() {
    unknownPixels.clear();
    sampleTuples.clear();
    refinedSamples.clear();
}

bool SharedSamplingMatting::computeMatte() {
    if (!pixelData || !acceptTrimap(trimap)) {
        matte.release();
        return false;
    }
    // An earlier refusal may have released the matte. When it still has the right size and type,
    // create keeps the existing buffer.
    matte.create(height, width, CV_8U);
    resetWork();
    timedPhase("Expanding...", [this] { expandKnownPixels(); });
    timedPhase("Gathering...", [this] { gatherSamples(); });
    timedPhase("Refining...", [this] { refineSamples(); });
    timedPhase("LocalSmoothing...", [this] { smoothLocally(); });
    copyAlphaToMatte();
    return true;
}

// ---- Formulas

double SharedSamplingMatting::pixelDistance(PixelPosition a, PixelPosition b) {
    return std::sqrt(double(squaredGridDistance(a.row, a.column, b.row, b.column)));
}

// Uses the first three components only; the fourth one of a Color takes no part.
double SharedSamplingMatting::colorDistanceSquared(const Color& a, const Color& b) {
    const double d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

// Projects c onto the line from b to f and clamps the result to [0, 1]. With greys c = 60, f = 100
// and b = 20, dot is 3 * 40 * 80 = 9600 and the squared length 19200, giving 0.5. When f equals b,
// dot is 0 and the small constant makes the answer 0 instead of undefined.
double SharedSamplingMatting::alphaFromColors(const Color& c, const Color& f, const Color& b) {
    const double dot = (c[0] - b[0]) * (f[0] - b[0]) + (c[1] - b[1]) * (f[1] - b[1]) + (c[2] - b[2]) * (f[2] - b[2]);
    const double alpha = dot / (colorDistanceSquared(f, b) + 1e-7);
    return std::min(1.0, std::max(0.0, alpha));
}

// How badly the best mix of f and b explains the pixel's colour, as a fraction of 255. For f = 100
// and b = 20 in all channels and c = (60, 60, 90), alpha is 0.625 and the mix 70; the differences
// -10, -10 and 20 give √600 / 255, about 0.096.
double SharedSamplingMatting::chromaticDistortion(int32_t row, int32_t column, const Color& f,
                                                  const Color& b) const {
    const Color c = colorAt(row, column);
    const double alpha = alphaFromColors(c, f, b);
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = c[i] - (alpha * f[i] + (1 - alpha) * b[i]);
        sum += d * d;
    }
    return std::sqrt(sum) / 255;
}

double SharedSamplingMatting::neighbourhoodDistortion(int32_t row, int32_t column, const Color& f,
                                                      const Color& b) const {
    // A pixel at the border sums fewer than nine neighbours. That does no harm while the sums
    // compared belong to the same pixel, as they do when gatherSamples ranks its pairs.
    double sum = 0;
    for (int32_t r = std::max(row - 1, 0); r <= std::min(row + 1, height - 1); ++r)
        for (int32_t c = std::max(column - 1, 0); c <= std::min(column + 1, width - 1); ++c) {
            const double d = chromaticDistortion(r, c, f, b);
            sum += d * d;
        }
    return sum;
}

double SharedSamplingMatting::localColorVariance(PixelPosition q) const {
    // The spread is measured from the centre pixel's own colour, not from the window's mean. The
    // centre adds 0 to the sum but still counts, so a full window divides by 25 and a corner one
    // by 9.
    const Color centre = colorAt(q.row, q.column);
    double sum = 0;
    int count = 0;
    for (int32_t r = std::max(q.row - 2, 0); r <= std::min(q.row + 2, height - 1); ++r)
        for (int32_t c = std::max(q.column - 2, 0); c <= std::min(q.column + 2, width - 1); ++c) {
            sum += colorDistanceSquared(colorAt(r, c), centre);
            ++count;
        }
    return sum / (count + 1e-10);
}

// Adds up the squared colour changes met on a straight walk from the pixel to the end point, so a
// path across a strong edge costs more than one through even colour.
double SharedSamplingMatting::pathEnergy(int32_t row, int32_t column, int32_t endRow, int32_t endColumn) const {
    const int32_t dr = endRow - row, dc = endColumn - column;
    const double length = std::sqrt(double(dr * dr + dc * dc)) + 1e-7;
    const double er = dr / length, ec = dc / length;
    // Makes the longer component advance by one pixel per step. For an offset of 3 rows and 4
    // columns the direction is (0.6, 0.8), the step 1.25, and a step moves 0.75 rows and 1 column.
    // The small constants keep a zero component from dividing by zero.
    const double step = std::min(1 / (std::fabs(er) + 1e-10), 1 / (std::fabs(ec) + 1e-10));
    int32_t previousRow = row, previousColumn = column;
    Color previous = colorAt(row, column);
    double energy = 0;
    for (double t = 1;; t += step) {
        const int32_t r = int32_t(row + er * t + 0.5), c = int32_t(column + ec * t + 0.5);
        if (!isInside(r, c)) break;
        double weight = 1;
        if (r < previousRow && c == previousColumn)
            weight = ec;
        else if (c < previousColumn && r == previousRow)
            weight = er;
        const Color color = colorAt(r, c);
        energy += weight * colorDistanceSquared(color, previous);
        // Tested after the pixel's change has been added, and on both axes, so the walk goes on
        // until rows and columns have each covered their distance. When start and end coincide,
        // both distances are 0 and it stops after one pass.
        if (std::fabs(er * t) >= std::abs(dr) && std::fabs(ec * t) >= std::abs(dc)) break;
        previousRow = r;
        previousColumn = c;
        previous = color;
    }
    return energy;
}

double SharedSamplingMatting::foregroundProbability(PixelPosition p,
                                                    const std::vector<PixelPosition>& foregroundSamples,
                                                    const std::vector<PixelPosition>& backgroundSamples) const {
    // Takes the cheapest path to either side and returns the background's share of the two.
    // Energies of 100 to the foreground and 300 to the background give 0.75. A side without
    // samples keeps 1e10, which pushes the result towards the other side.
    double ef = 1e10, eb = 1e10;
    for (const PixelPosition& f : foregroundSamples) ef = std::min(ef, pathEnergy(p.row, p.column, f.row, f.column));
    for (const PixelPosition& b : backgroundSamples) eb = std::min(eb, pathEnergy(p.row, p.column, b.row, b.column));
    // Steps up or left weigh by a direction component, which may be
    // negative, so the ratio can leave [0, 1]; it is used as it stands. Should
    // it ever be undefined, every pair cost is too, and no pair is chosen.
    return eb / (ef + eb + 1e-10);
}

double SharedSamplingMatting::alphaTerm(int32_t row, int32_t column, const Color& f, const Color& b,
                                        double pf) const {
    // Equals pf * (1 - alpha) + (1 - pf) * alpha, which is small when the pair's alpha agrees with
    // pf. With pf = 0.75, an alpha of 0.9 gives 0.3 and an alpha of 0.1 gives 0.7.
    return pf + (1 - 2 * pf) * alphaFromColors(colorAt(row, column), f, b);
}

// Multiplies the parts, so one factor of zero makes the pair free whatever the others say. The
// powers set their influence: doubling the background distance multiplies the cost by 16, doubling
// the foreground distance by 2. The latter is passed in so a loop over backgrounds need not
// recompute it.
double SharedSamplingMatting::pairCostWithDistance(PixelPosition p, PixelPosition f, PixelPosition b,
                                                   double foregroundDistance, double pf) const {
    const Color fc = colorAt(f.row, f.column), bc = colorAt(b.row, b.column);
    const double n = neighbourhoodDistortion(p.row, p.column, fc, bc);
    const double a = alphaTerm(p.row, p.column, fc, bc, pf);
    return std::pow(n, 3) * (a * a) * foregroundDistance * std::pow(pixelDistance(p, b), 4);
}

double SharedSamplingMatting::pairCost(PixelPosition p, PixelPosition f, PixelPosition b, double pf) const {
    return pairCostWithDistance(p, f, b, pixelDistance(p, f), pf);
}

// ---- Phase 1: expansion

void SharedSamplingMatting::expandKnownPixels() {
    // The label is the first channel of a trimap pixel, which lets grey and colour trimaps share
    // this loop.
    const int channels = trimap.channels();
    for (int32_t r = 0; r < height; ++r) {
        const unsigned char* row = trimap.ptr<unsigned char>(r);
        for (int32_t c = 0; c < width; ++c) labelTable[r][c] = row[size_t(c) * channels];
    }
    // Squared once here, so the colour test below needs no root.
    const int32_t threshold = int32_t(colorThreshold * colorThreshold);
    const int32_t radius = expansionRadius, radiusSquared = radius * radius;

    // Every decision reads the labels as read from the trimap; new labels
    // are written only after the whole scan.
    auto newLabel = [&](int32_t r, int32_t c) -> int32_t {
        const unsigned char* p = pixelData + size_t(r) * rowStep + size_t(c) * channelCount;
        auto near = [&](int32_t x, int32_t y) { return squaredGridDistance(r, c, x, y) <= radiusSquared; };
        // A known pixel passes on its label only if it is near enough and its colour close enough;
        // both limits are inclusive.
        auto qualifies = [&](int32_t x, int32_t y) {
            if (!isKnown(labelTable[x][y]) || !near(x, y)) return false;
            const unsigned char* q = pixelData + size_t(x) * rowStep + size_t(y) * channelCount;
            const int32_t d0 = p[0] - q[0], d1 = p[1] - q[1], d2 = p[2] - q[2];
            return d0 * d0 + d1 * d1 + d2 * d2 <= threshold;
        };
        auto knownButFar = [&](int32_t x, int32_t y) { return isKnown(labelTable[x][y]) && !near(x, y); };
        // Searches square rings of growing size, so a match in a smaller ring wins over one
        // further out. The corners of a ring lie beyond its half-width: with a radius of 4, a
        // corner at k = 3 has squared distance 18 and fails against 16, though the middle of that
        // side passes.
        for (int32_t k = 0; k <= radius; ++k) {
            const int32_t top = std::max(r - k, 0), bottom = std::min(r + k, height - 1);
            const int32_t left = std::max(c - k, 0), right = std::min(c + k, width - 1);
            for (int32_t x = top; x <= bottom; ++x) {
                // Unless the border clips the ring, the pixel on the opposite side is exactly as
                // far away, so one distance test settles both.
                if (knownButFar(x, left)) continue;
                if (qualifies(x, left)) return labelTable[x][left];
                if (qualifies(x, right)) return labelTable[x][right];
            }
            for (int32_t y = left; y <= right; ++y) {
                if (knownButFar(top, y)) continue;
                // Both rows are looked at before returning, and the bottom one wins when both
                // qualify. In the column loop above, the left side wins.
                int32_t taken = -1;
                if (qualifies(top, y)) taken = labelTable[top][y];
                if (qualifies(bottom, y)) taken = labelTable[bottom][y];
                if (taken >= 0) return taken;
            }
        }
        return -1;
    };

    // Per row: the columns still unknown, and the expanded (column, label).
    std::vector<std::vector<int32_t>> remaining(height);
    std::vector<std::vector<std::pair<int32_t, int32_t>>> expanded(height);
    parallelFor(size_t(height), 4, [&](size_t i) {
        const int32_t r = int32_t(i);
        for (int32_t c = 0; c < width; ++c) {
            if (isKnown(labelTable[r][c])) continue;
            const int32_t label = newLabel(r, c);
            if (label < 0)
                remaining[r].push_back(c);
            else
                expanded[r].emplace_back(c, label);
        }
    });
    // Runs on one thread, after the scan. Joining the per-row lists in row order gives
    // unknownPixels the same order on any pool, and later phases use positions in that list as
    // indices.
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c : remaining[r]) unknownPixels.push_back({r, c});
        for (const auto& [c, label] : expanded[r]) labelTable[r][c] = label;
    }
}

// ---- Phase 2: gathering

void SharedSamplingMatting::sampleUnknownPixels(std::vector<std::vector<PixelPosition>>& foregroundSamples,
                                                std::vector<std::vector<PixelPosition>>& backgroundSamples) const {
    const int32_t delta = 360 / sampleDirections;
    const int32_t m = int32_t(float(delta) * 1.7f / 9.0f);
    const double epsilon = double(1e-10f);
    foregroundSamples.assign(unknownPixels.size(), {});
    backgroundSamples.assign(unknownPixels.size(), {});
    parallelFor(unknownPixels.size(), 64, [&](size_t i) {
        const PixelPosition p = unknownPixels[i];
        // Turns the whole fan of rays by an amount that changes from one diagonal to the next, so
        // neighbours look in different directions and can share what they find later. With four
        // directions delta is 90 and m is 17: pixel (2, 5) gets 7 * 17 % 90 = 29, so its rays
        // point at 29, 119, 209 and 299 degrees.
        const int32_t offset = ((p.row + p.column) * m) % delta;
        for (int32_t j = 0; j < sampleDirections; ++j) {
            const double theta = double((float(j * delta + offset) / 180.0f) * 3.1415925f);
            const double sine = std::sin(theta), cosine = std::cos(theta);
            const double step = std::min(1 / (std::fabs(cosine) + epsilon), 1 / (std::fabs(sine) + epsilon));
            bool hasForeground = false, hasBackground = false;
            for (double t = 0;; t += step) {
                const int32_t r = int32_t(p.row + t * sine + 0.5), c = int32_t(p.column + t * cosine + 0.5);
                if (!isInside(r, c)) break;
                const int32_t v = labelTable[r][c];
                // These limits are wider than isKnown: an open pixel keeps its trimap grey, and
                // one labelled 30 serves as a background sample here. A ray gives at most one
                // sample per side, the first it meets.
                if (!hasBackground && v <= 49) {
                    backgroundSamples[i].push_back({r, c});
                    hasBackground = true;
                } else if (!hasForeground && v >= 201) {
                    foregroundSamples[i].push_back({r, c});
                    hasForeground = true;
                } else if (hasForeground && hasBackground) {
                    break;
                }
            }
        }
    });
}

void SharedSamplingMatting::samplePixel(PixelPosition p, std::vector<PixelPosition>& foregroundSamples,
                                        std::vector<PixelPosition>& backgroundSamples) const {
    // Samples a single pixel against the labels as they stand now. Both lists are emptied first,
    // so a position outside the image, or a call without an image, returns no samples.
    foregroundSamples.clear();
    backgroundSamples.clear();
    if (labelTable.empty() || !isInside(p.row, p.column)) return;
    const int32_t delta = 360 / sampleDirections;
    // The start angle varies over nine columns and three rows in steps of a ninth of delta. With
    // delta 90, row 1 and column 4 give (4 + 3) * 90 / 9 = 70 degrees.
    const double start = double(((p.column % 9) + 3 * (p.row % 3)) * delta) / 9;
    for (int32_t j = 0; j < sampleDirections; ++j) {
        const double theta = (start + j * delta) * 3.1415926 / 180;
        const double sine = std::sin(theta), cosine = std::cos(theta);
        const double step = std::min(1 / (std::fabs(cosine) + 1e-10), 1 / (std::fabs(sine) + 1e-10));
        bool hasForeground = false, hasBackground = false;
        // Starts one unit out and accepts only the exact labels 0 and 255, unlike
        // sampleUnknownPixels, which begins at the pixel itself and takes near values too.
        for (double t = 1; !(hasForeground && hasBackground); t += step) {
            const int32_t r = int32_t(p.row + t * sine + 0.5), c = int32_t(p.column + t * cosine + 0.5);
            if (!isInside(r, c)) break;
            const int32_t v = labelTable[r][c];
            if (!hasForeground && v == 255) {
                foregroundSamples.push_back({r, c});
                hasForeground = true;
            } else if (!hasBackground && v == 0) {
                backgroundSamples.push_back({r, c});
                hasBackground = true;
            }
        }
    }
}

void SharedSamplingMatting::gatherSamples() {
    std::vector<std::vector<PixelPosition>> foregroundSamples, backgroundSamples;
    sampleUnknownPixels(foregroundSamples, backgroundSamples);
    sampleTuples.assign(unknownPixels.size(), SampleTuple());
    parallelFor(unknownPixels.size(), 64, [&](size_t i) {
        const PixelPosition p = unknownPixels[i];
        const std::vector<PixelPosition>& fs = foregroundSamples[i];
        const std::vector<PixelPosition>& bs = backgroundSamples[i];
        const double pf = foregroundProbability(p, fs, bs);
        // A pair has to beat this bound to be chosen. An undefined cost fails the comparison as
        // well, and among equal costs the first pair stays. With no samples on one side the loops
        // never reach a cost and no pair is recorded.
        double best = 1e10;
        const PixelPosition* chosenF = nullptr;
        const PixelPosition* chosenB = nullptr;
        for (const PixelPosition& f : fs) {
            const double df = pixelDistance(p, f);
            for (const PixelPosition& b : bs) {
                const double cost = pairCostWithDistance(p, f, b, df, pf);
                if (cost < best) {
                    best = cost;
                    chosenF = &f;
                    chosenB = &b;
                }
            }
        }
        SampleTuple& tuple = sampleTuples[i];
        if (chosenF) {
            tuple.foreground = colorAt(chosenF->row, chosenF->column);
            tuple.background = colorAt(chosenB->row, chosenB->column);
            // Kept with the colours so that refineSamples can judge whether a pixel's own colour
            // is within the normal spread around the sample.
            tuple.foregroundVariance = localColorVariance(*chosenF);
            tuple.backgroundVariance = localColorVariance(*chosenB);
            tuple.found = 1;
        }
        // Lets refinement go from a neighbour's position to its tuple. Entries for known pixels
        // are not set here, so a reader has to rule those out first.
        sampleIndexTable[p.row][p.column] = int32_t(i);
    });
}

// ---- Phase 3: refinement

void SharedSamplingMatting::refineSamples() {
    // Covers the whole image, not just the open pixels, because smoothing also reads the known
    // neighbours.
    refinedSamples.assign(size_t(height) * width, RefinedSample());
    parallelFor(size_t(height), 16, [&](size_t i) {
        const int32_t r = int32_t(i);
        for (int32_t c = 0; c < width; ++c) {
            const int32_t label = labelTable[r][c];
            if (!isKnown(label)) continue;
            const Color color = colorAt(r, c);
            // A known pixel stands as its own foreground and background with full confidence, and
            // its label is already its final alpha.
            refinedSamples[size_t(r) * width + c] = {color, color, label == 255 ? 1.0 : 0.0, 1.0};
            alphaTable[r][c] = label;
        }
    });
    parallelFor(unknownPixels.size(), 64, [&](size_t i) {
        const PixelPosition p = unknownPixels[i];
        double scores[3] = {1e10, 1e10, 1e10};
        const SampleTuple* kept[3] = {nullptr, nullptr, nullptr};
        int insertions = 0;
        for (int32_t r = std::max(p.row - 5, 0); r <= std::min(p.row + 5, height - 1); ++r)
            for (int32_t c = std::max(p.column - 5, 0); c <= std::min(p.column + 5, width - 1); ++c) {
                // Has to come before the lookup, since sampleIndexTable means something only at
                // unknown pixels.
                if (isKnown(labelTable[r][c])) continue;
                const SampleTuple& tuple = sampleTuples[size_t(sampleIndexTable[r][c])];
                if (tuple.found != 1) continue;
                const double d = chromaticDistortion(p.row, p.column, tuple.foreground, tuple.background);
                // Keeps the three pairs in the 11 by 11 window that best explain this pixel's own
                // colour, sorted by rising distortion. A better one pushes the rest down and the
                // last one out.
                if (d < scores[0]) {
                    scores[2] = scores[1], kept[2] = kept[1];
                    scores[1] = scores[0], kept[1] = kept[0];
                    scores[0] = d, kept[0] = &tuple;
                } else if (d < scores[1]) {
                    scores[2] = scores[1], kept[2] = kept[1];
                    scores[1] = d, kept[1] = &tuple;
                } else if (d < scores[2]) {
                    scores[2] = d, kept[2] = &tuple;
                } else {
                    continue;
                }
                ++insertions;
            }
        // insertions also counts entries that were pushed out later, so it is capped at the three
        // slots.
        const int n = std::min(insertions, 3);
        Color meanF(0, 0, 0, 0), meanB(0, 0, 0, 0);
        double varianceF = 0, varianceB = 0;
        for (int k = 0; k < n; ++k) {
            meanF += kept[k]->foreground;
            meanB += kept[k]->background;
            varianceF += kept[k]->foregroundVariance;
            varianceB += kept[k]->backgroundVariance;
        }
        // With no pair found the sums are 0 and this tiny divisor keeps the means at 0. Foreground
        // and background are then equal, which leaves an alpha of 0 and the very low confidence
        // set below.
        const double divisor = n + 1e-10;
        for (int k = 0; k < 3; ++k) {
            meanF[k] /= divisor;
            meanB[k] /= divisor;
        }
        varianceF /= divisor;
        varianceB /= divisor;
        const Color color = colorAt(p.row, p.column);
        // If the pixel differs from the mean by less than the samples' own spread, its exact
        // colour is used. A difference of (5, 3, 2) squares to 38, so under a variance of 50 the
        // pixel's colour replaces the mean.
        const Color f = colorDistanceSquared(color, meanF) < varianceF ? color : meanF;
        const Color b = colorDistanceSquared(color, meanB) < varianceB ? color : meanB;
        const bool same = f[0] == b[0] && f[1] == b[1] && f[2] == b[2];
        // Equal colours cannot tell alpha apart, so such a pixel hardly weighs in smoothing.
        // Otherwise confidence falls with the distortion of the unreplaced means: 0 gives 1, and
        // 0.1 gives about 0.37.
        const double confidence = same ? 1e-8 : std::exp(-10 * chromaticDistortion(p.row, p.column, meanF, meanB));
        refinedSamples[size_t(p.row) * width + p.column] = {f, b, alphaFromColors(color, f, b), confidence};
    });
    // Nothing after this phase reads the tuples, so their memory can go before smoothing starts.
    sampleTuples.clear();
    sampleTuples.shrink_to_fit();
}

// ---- Phase 4: local smoothing

void SharedSamplingMatting::smoothLocally() {
    const double radius = 5.641895883597747;         // 10 / √3.1415926
    const double gaussianDivisor = 3.536776573484134;  // (radius / 3)²
    // The spatial falloff depends on the offset only: one table for all
    // pixels (negative where the offset lies beyond the radius).
    // The window runs from the integer part of r − radius, which is r − 6
    // away from the top and left borders, to r + 5.
    constexpr int32_t reach = 6;
    double falloff[2 * reach + 1][2 * reach + 1];
    for (int32_t dr = -reach; dr <= reach; ++dr)
        for (int32_t dc = -reach; dc <= reach; ++dc) {
            const double delta = std::sqrt(double(dr * dr + dc * dc));
            // The cut is round, not square: offset (5, 2) is 5.39 away and counts, while (4, 4) is
            // 5.66 away and does not. The negative mark cannot be mistaken for a weight, as exp is
            // positive.
            falloff[dr + reach][dc + reach] = delta > radius ? -1 : std::exp(-(delta * delta) / gaussianDivisor);
        }
    // Reads refinedSamples and writes only alphaTable, so a pixel sees its neighbours' refined
    // values, not their smoothed ones, whatever the order.
    parallelFor(unknownPixels.size(), 64, [&](size_t i) {
        const PixelPosition p = unknownPixels[i];
        const RefinedSample& own = refinedSamples[size_t(p.row) * width + p.column];
        Color sumF(0, 0, 0, 0), sumB(0, 0, 0, 0);
        double weightF = 0, weightB = 0, weightU = 0, sumU = 0, weightA = 0, sumA = 0;
        const int32_t top = std::max(int32_t(p.row - radius), 0), bottom = std::min(int32_t(p.row + radius), height - 1);
        const int32_t left = std::max(int32_t(p.column - radius), 0);
        const int32_t right = std::min(int32_t(p.column + radius), width - 1);
        for (int32_t r = top; r <= bottom; ++r)
            for (int32_t c = left; c <= right; ++c) {
                const double spatial = falloff[r - p.row + reach][c - p.column + reach];
                if (spatial < 0) continue;
                const RefinedSample& q = refinedSamples[size_t(r) * width + c];
                const double g = spatial * q.confidence;
                // Neighbours with the same alpha add nothing to the colour averages, and the more
                // theirs differs the more they count. The pixel itself would get 0 by that rule,
                // so it takes the plain weight.
                const double w = (r == p.row && c == p.column) ? g : std::fabs(q.alpha - own.alpha) * g;
                sumF += q.foreground * (w * q.alpha);
                weightF += w * q.alpha;
                sumB += q.background * (w * (1 - q.alpha));
                weightB += w * (1 - q.alpha);
                // Zero where alpha is 0 or 1, so known pixels drop out and the typical distance
                // between foreground and background comes from mixed pixels. It peaks at alpha 0.5
                // and ignores how far away the neighbour is.
                const double u = q.confidence * q.alpha * (1 - q.alpha);
                weightU += u;
                sumU += u * std::sqrt(colorDistanceSquared(q.foreground, q.background));
                // The extra 1 makes known neighbours dominate the mean alpha, since g itself is at
                // most 1.
                const double v = g + (isKnown(labelTable[r][c]) ? 1 : 0);
                sumA += v * q.alpha;
                weightA += v;
            }
        Color f, b;
        for (int k = 0; k < 3; ++k) {
            // The constant turns an empty sum into 0 instead of an undefined value without
            // disturbing ordinary weights.
            f[k] = std::clamp(sumF[k] / (weightF + 1e-200), 0.0, 255.0);
            b[k] = std::clamp(sumB[k] / (weightB + 1e-200), 0.0, 255.0);
        }
        const double spread = sumU / (weightU + 1e-200);
        // Compares the smoothed pair's colour distance with what is usual nearby. A distance of 60
        // where 120 is typical gives 0.5, which lowers trust in the projected alpha.
        const double ratio = std::sqrt(colorDistanceSquared(f, b)) / spread;
        const double lambda = ratio < 1 ? ratio : 1;  // also for 0/0 and x/0
        const double confidence = std::exp(-10 * chromaticDistortion(p.row, p.column, f, b));
        const double meanAlpha = std::clamp(sumA / (weightA + 1e-200), 0.0, 1.0);
        const double projected = alphaFromColors(colorAt(p.row, p.column), f, b);
        const double mix = lambda * confidence;
        // Blends the neighbourhood's alpha with the one from the smoothed colours. With lambda 0.5
        // and confidence 0.8, mix is 0.4; a mean of 0.5 and a projection of 0.9 give 0.66, and
        // 168.3 is cut to 168. The parts lie in [0, 1], so the result stays within 0 to 255.
        alphaTable[p.row][p.column] = int32_t((meanAlpha * (1 - mix) + projected * mix) * 255);
    });
    refinedSamples.clear();
    refinedSamples.shrink_to_fit();
}

void SharedSamplingMatting::copyAlphaToMatte() {
    // Goes through the row pointer because matte rows and the nested table rows are laid out
    // separately. Known pixels arrive with the label that refinement stored for them.
    for (int32_t r = 0; r < height; ++r) {
        unsigned char* row = matte.ptr<unsigned char>(r);
        for (int32_t c = 0; c < width; ++c) row[c] = cv::saturate_cast<unsigned char>(alphaTable[r][c]);
    }
}

}  // namespace algorithms
