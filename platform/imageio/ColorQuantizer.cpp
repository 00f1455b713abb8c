/*
 * Reduces a picture to a small palette and one byte of index per pixel. A first pass over the
 * pixels gathers a coarse colour histogram and, as long as they fit, the distinct exact colours.
 * If those fit the palette, they become it and pixels are looked up directly. Otherwise median cut
 * and then k-means choose the palette from the histogram, and a second pass dithers the picture
 * onto it. Pixels below half alpha stay out of the colour statistics and share one entry added
 * after the colours.
 */
#include "platform/imageio/ColorQuantizer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

namespace platform::imageio {
namespace {

constexpr int kBits = 5;
constexpr int kLevels = 1 << kBits;
constexpr int kBins = kLevels * kLevels * kLevels;

// Keeps the top five bits of each channel, red highest: (200, 100, 50) gives 25, 12 and 6, so bin
// 25 * 1024 + 12 * 32 + 6 = 25990.
int binOf(int r, int g, int b) { return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); }

// Sums hold the full 8-bit values, so a bin's mean is the true average of its pixels rather than
// the centre of its cell. mean() divides by count and must only be asked of occupied bins.
struct Bin {
    int64_t count = 0;
    int64_t sum[3] = {0, 0, 0};
    double mean(int c) const { return double(sum[c]) / double(count); }
};

// A box of occupied histogram bins, split along its widest channel.
struct Box {
    std::vector<int> bins;
    int64_t count = 0;
    double score = 0;  // count times the largest channel variance
    int channel = 0;
};

// Weights each bin's mean by its pixel count and takes the variance per channel as the mean of
// squares less the square of the mean. The spread inside a bin is not counted.
Box makeBox(std::vector<int> bins, const std::vector<Bin>& hist) {
    Box box;
    box.bins = std::move(bins);
    double s[3] = {0, 0, 0}, ss[3] = {0, 0, 0};
    for (int i : box.bins) {
        const Bin& b = hist[size_t(i)];
        box.count += b.count;
        for (int c = 0; c < 3; ++c) {
            s[c] += double(b.sum[c]);
            ss[c] += b.mean(c) * double(b.sum[c]);
        }
    }
    double best = -1;
    for (int c = 0; c < 3; ++c) {
        const double var = ss[c] / double(box.count) - (s[c] / double(box.count)) * (s[c] / double(box.count));
        if (var > best) best = var, box.channel = c;
    }
    // A single bin cannot be divided, so its negative score keeps it from being chosen for a
    // split.
    box.score = box.bins.size() > 1 ? best * double(box.count) : -1;
    return box;
}

// Needs at least one occupied bin, since the box means divide by the pixel count. May return fewer
// than maxColors entries when no box is left worth splitting.
std::vector<QRgb> medianCutPalette(const std::vector<Bin>& hist, int maxColors) {
    std::vector<int> occupied;
    for (int i = 0; i < kBins; ++i)
        if (hist[size_t(i)].count) occupied.push_back(i);
    std::vector<Box> boxes;
    boxes.push_back(makeBox(std::move(occupied), hist));
    while (int(boxes.size()) < maxColors) {
        auto it = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.score < b.score; });
        if (it->score <= 0) break;
        Box box = std::move(*it);
        boxes.erase(it);
        const int c = box.channel;
        std::sort(box.bins.begin(), box.bins.end(),
                  [&](int a, int b) { return hist[size_t(a)].mean(c) < hist[size_t(b)].mean(c); });
        // Split at the weighted median, keeping both halves non-empty.
        int64_t seen = 0;
        // The cut stops once the bins below it hold half the pixels. Counts 5, 1, 4 cut after the
        // first bin; counts 1, 1, 8 never get there, and the loop bound leaves the last bin alone
        // in the upper half.
        size_t cut = 1;
        for (; cut < box.bins.size() - 1; ++cut) {
            seen += hist[size_t(box.bins[cut - 1])].count;
            if (seen * 2 >= box.count) break;
        }
        std::vector<int> low(box.bins.begin(), box.bins.begin() + long(cut));
        std::vector<int> high(box.bins.begin() + long(cut), box.bins.end());
        boxes.push_back(makeBox(std::move(low), hist));
        boxes.push_back(makeBox(std::move(high), hist));
    }

    // k-means over the bins, starting from the boxes' means.
    std::vector<std::array<double, 3>> centres;
    for (const Box& box : boxes) {
        std::array<double, 3> m{0, 0, 0};
        for (int i : box.bins)
            for (int c = 0; c < 3; ++c) m[size_t(c)] += double(hist[size_t(i)].sum[c]);
        for (double& v : m) v /= double(box.count);
        centres.push_back(m);
    }
    // Each round assigns every bin to its nearest centre, whichever box it came from; the boxes
    // now serve only to list the bins. A centre that attracts no bin stays where it was, which
    // also avoids dividing by zero.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::array<double, 4>> acc(centres.size(), {0, 0, 0, 0});
        for (const Box& box : boxes)
            for (int i : box.bins) {
                const Bin& b = hist[size_t(i)];
                size_t best = 0;
                double bestD = std::numeric_limits<double>::max();
                for (size_t k = 0; k < centres.size(); ++k) {
                    double d = 0;
                    for (int c = 0; c < 3; ++c) d += (b.mean(c) - centres[k][size_t(c)]) * (b.mean(c) - centres[k][size_t(c)]);
                    if (d < bestD) bestD = d, best = k;
                }
                for (int c = 0; c < 3; ++c) acc[best][size_t(c)] += double(b.sum[c]);
                acc[best][3] += double(b.count);
            }
        for (size_t k = 0; k < centres.size(); ++k)
            if (acc[k][3] > 0)
                for (int c = 0; c < 3; ++c) centres[k][size_t(c)] = acc[k][size_t(c)] / acc[k][3];
    }
    std::vector<QRgb> palette;
    for (const auto& m : centres) palette.push_back(qRgb(int(m[0] + 0.5), int(m[1] + 0.5), int(m[2] + 0.5)));
    return palette;
}

// Nearest palette entry, remembered per 6-bit colour cell.
class NearestColor {
public:
    // The cache has 2^18 slots, six bits per channel, with -1 for a cell not yet searched. The
    // palette is held by reference, so it must outlive this object and stay unchanged while cached
    // indices are in use.
    explicit NearestColor(const std::vector<QRgb>& palette) : palette_(palette), cache_(1 << 18, -1) {}

    int operator()(int r, int g, int b) {
        const int key = ((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2);
        int16_t& hit = cache_[size_t(key)];
        if (hit < 0) {
            // Measures from the middle of the 4-wide cell, so the answer does not depend on which
            // of its colours came first: reds 200 to 203 all count as 202.
            const int cr = (r & ~3) + 2, cg = (g & ~3) + 2, cb = (b & ~3) + 2;
            int best = 0, bestD = std::numeric_limits<int>::max();
            for (size_t k = 0; k < palette_.size(); ++k) {
                const int dr = qRed(palette_[k]) - cr, dg = qGreen(palette_[k]) - cg, db = qBlue(palette_[k]) - cb;
                const int d = dr * dr + dg * dg + db * db;
                if (d < bestD) bestD = d, best = int(k);
            }
            hit = int16_t(best);
        }
        return hit;
    }

private:
    const std::vector<QRgb>& palette_;
    std::vector<int16_t> cache_;
};

bool opaqueEnough(const uchar* p) { return p[3] >= 128; }

}  // namespace

IndexedImage quantizeColors(const QImage& image, int maxColors) {
    IndexedImage out;
    const QImage src = image.convertToFormat(QImage::Format_RGBA8888);
    if (src.isNull()) return out;
    out.width = src.width();
    out.height = src.height();
    out.indices.assign(size_t(out.width) * size_t(out.height), 0);

    bool anyTransparent = false;
    std::vector<Bin> hist(kBins);
    std::unordered_map<QRgb, int> exact;  // distinct colours while they fit
    for (int y = 0; y < out.height; ++y) {
        const uchar* p = src.constScanLine(y);
        for (int x = 0; x < out.width; ++x, p += 4) {
            if (!opaqueEnough(p)) {
                anyTransparent = true;
                continue;
            }
            Bin& b = hist[size_t(binOf(p[0], p[1], p[2]))];
            ++b.count;
            for (int c = 0; c < 3; ++c) b.sum[c] += p[c];
            // Stops growing at maxColors + 1 entries, which is enough to show that the colours do
            // not fit and bounds the map for photographs.
            if (exact.size() <= size_t(maxColors)) exact.emplace(qRgb(p[0], p[1], p[2]), 0);
        }
    }
    // Transparency uses up one entry: with a limit of 256, a picture with transparent pixels keeps
    // at most 255 colours.
    const int colors = std::max(1, maxColors - (anyTransparent ? 1 : 0));
    const bool keepExact = int(exact.size()) <= colors;
    if (keepExact) {
        for (auto& [rgb, index] : exact) {
            index = int(out.palette.size());
            out.palette.push_back(rgb);
        }
    } else {
        out.palette = medianCutPalette(hist, colors);
    }
    // Reached when no pixel was opaque enough to count; the palette still gets one colour.
    if (out.palette.empty()) out.palette.push_back(qRgb(0, 0, 0));
    if (anyTransparent) {
        out.transparentIndex = int(out.palette.size());
        out.palette.push_back(qRgb(0, 0, 0));
    }

    if (keepExact) {
        for (int y = 0; y < out.height; ++y) {
            const uchar* p = src.constScanLine(y);
            uint8_t* d = out.indices.data() + size_t(y) * size_t(out.width);
            // The map was never cut short in this branch, so every opaque colour is found and the
            // lookup inserts nothing.
            for (int x = 0; x < out.width; ++x, p += 4)
                d[x] = uint8_t(opaqueEnough(p) ? exact[qRgb(p[0], p[1], p[2])] : out.transparentIndex);
        }
        return out;
    }

    // Floyd–Steinberg, serpentine, errors in sixteenths.
    NearestColor nearest(out.palette);
    // One spare pixel at each end takes the error pushed past the row's edges, so pixel x lives at
    // slot x + 1 and needs no edge checks.
    std::vector<int> errThis(size_t(out.width + 2) * 3, 0), errNext(errThis.size(), 0);
    for (int y = 0; y < out.height; ++y) {
        const bool forward = y % 2 == 0;
        const uchar* row = src.constScanLine(y);
        uint8_t* d = out.indices.data() + size_t(y) * size_t(out.width);
        std::fill(errNext.begin(), errNext.end(), 0);
        for (int i = 0; i < out.width; ++i) {
            const int x = forward ? i : out.width - 1 - i;
            const uchar* p = row + 4 * x;
            if (!opaqueEnough(p)) {
                d[x] = uint8_t(out.transparentIndex);
                // A transparent pixel drops the error that reached it and passes none on.
                continue;
            }
            const size_t e = size_t(x + 1) * 3;
            int v[3];
            for (int c = 0; c < 3; ++c) v[c] = std::clamp(p[c] + (errThis[e + size_t(c)] + 8) / 16, 0, 255);
            const int k = nearest(v[0], v[1], v[2]);
            d[x] = uint8_t(k);
            const int got[3] = {qRed(out.palette[size_t(k)]), qGreen(out.palette[size_t(k)]), qBlue(out.palette[size_t(k)])};
            // Odd rows run right to left, so the neighbour offsets are mirrored. The weights 7, 3,
            // 5 and 1 add up to 16, matching the division by 16 when the error is read back.
            const long ahead = forward ? 3 : -3;
            for (int c = 0; c < 3; ++c) {
                const int err = v[c] - got[c];
                errThis[size_t(long(e) + ahead) + size_t(c)] += err * 7;
                errNext[size_t(long(e) - ahead) + size_t(c)] += err * 3;
                errNext[e + size_t(c)] += err * 5;
                errNext[size_t(long(e) + ahead) + size_t(c)] += err;
            }
        }
        // The errors gathered for the row below become the current ones; the old buffer is cleared
        // at the start of the next row.
        std::swap(errThis, errNext);
    }
    return out;
}

}  // namespace platform::imageio
