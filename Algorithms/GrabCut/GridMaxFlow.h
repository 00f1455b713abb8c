#pragma once
// A minimum s-t cut of an 8-connected grid of pixels, by Boykov and
// Kolmogorov's augmenting paths on two search trees.
//
// The neighbour links are set once; the terminal ties may then change and
// the cut be taken again. Each cut starts from the flow the previous one
// left (a tie's change is added to its leftover capacity), so a later cut
// only pushes what changed. The memory is taken once, in huge pages.
//
// A cut first pushes what it can within square blocks of the grid, the
// blocks side by side across the cores, then within blocks twice as large
// made of those, and so on up to the whole grid: every search starts from
// the flow the smaller ones left, which is a flow of the whole grid, so the
// last search over the whole grid ends on its maximum flow, with only the
// paths across the last seams left to it. Blocks are searched one to a
// thread, each the same way whatever the pool, so a cut repeats exactly.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/HugePages.h"

namespace algorithms::grabcut {

class GridMaxFlow {
public:
    // The four links a pixel holds; the other four are its neighbours'.
    enum Link { UpLeft = 0, Up = 1, UpRight = 2, Left = 3 };

    // `block`: the side, in pixels, of the smallest blocks a cut searches.
    explicit GridMaxFlow(int width, int height, int block = 128);

    int width() const { return width_; }
    int height() const { return height_; }

    // The link's capacity, the same both ways. A link leaving the grid is
    // ignored. Only before the first cut; safe from several threads for
    // different pixels.
    void setLink(int x, int y, Link link, double capacity);
    // The pixel's ties to the source and the sink for the next cut. Safe
    // from several threads for different pixels.
    void setTerminals(int x, int y, double source, double sink);

    void cut();
    // After a cut: whether the pixel is on the source's side. A pixel the
    // cut leaves undecided is on the side of the tree it was last in, the
    // source's if none.
    bool inSourceSegment(int x, int y) const { return !sink_[node(x, y)]; }

private:
    static constexpr uint8_t kTerminal = 8, kOrphan = 9, kFree = 10;
    static constexpr int kFar = 1 << 30;
    // The region of the ring round the grid, which no search enters.
    static constexpr uint32_t kOutside = 0xffffffff;

    class Search;

    size_t node(int x, int y) const { return size_t(y + 1) * stride_ + size_t(x + 1); }
    size_t neighbour(size_t n, int d) const { return size_t(ptrdiff_t(n) + offset_[d]); }
    // The arc from n towards direction d, and the one coming back.
    static size_t arc(size_t n, int d) { return n * 8 + size_t(d); }
    size_t sister(size_t n, int d) const { return arc(neighbour(n, d), 7 - d); }

    // Every node's region for blocks of bw × bh pixels, and how many there are.
    uint32_t markRegions(int bw, int bh);

    int width_, height_, block_;
    size_t stride_, count_;
    ptrdiff_t offset_[8];

    // Per arc: residual capacity. Per node: the leftover terminal capacity
    // (to the source when positive, to the sink when negative), the ties
    // last set, the region of the search it belongs to, the tree (parent
    // direction, which tree, time and distance marks) and whether it waits
    // in an active queue. A ring of free nodes round the grid takes the
    // links leaving it, so no step checks bounds.
    platform::HugeArray<double> residual_;
    platform::HugeArray<double> terminal_;
    platform::HugeArray<double> lastTies_;
    platform::HugeArray<uint32_t> region_;
    platform::HugeArray<uint8_t> parent_;
    platform::HugeArray<uint8_t> sink_;
    platform::HugeArray<uint8_t> queued_;
    platform::HugeArray<int32_t> time_;
    platform::HugeArray<int32_t> distance_;
};

}  // namespace algorithms::grabcut
