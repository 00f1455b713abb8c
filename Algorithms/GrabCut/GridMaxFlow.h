#pragma once
// A minimum s-t cut of an 8-connected grid of pixels, by Boykov and
// Kolmogorov's augmenting paths on two search trees.
//
// The neighbour links are set once; the terminal ties may then change and
// the cut be taken again. Each cut starts from the flow the previous one
// left (a tie's change is added to its leftover capacity), so a later cut
// only pushes what changed. The memory is taken once, in huge pages, and
// kept for the next grid when this one goes.
//
// The grid is halved, across its longer side each time, into a tree of
// regions whose leaves are about `block` pixels square. A cut searches the
// leaves side by side across the cores; two regions that are done are then
// searched as one, their trees kept as they stand and grown on only from
// the seam between them, so the search of the larger region only pushes
// what has to cross that seam. The thread that finishes the second half
// searches the whole, so no thread waits for a level to end. Every search
// starts from a flow of the whole grid, and the last one, over the whole
// grid, ends on its maximum flow. A region's search depends only on its
// halves' answers, so a cut repeats exactly on any pool.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/HugePages.h"

namespace algorithms::grabcut {

class GridMaxFlow {
public:
    // The four links a pixel holds; the other four are its neighbours'.
    enum Link { UpLeft = 0, Up = 1, UpRight = 2, Left = 3 };

    // `block`: the side, in pixels, of the smallest regions a cut searches.
    explicit GridMaxFlow(int width, int height, int block = 128);
    ~GridMaxFlow();
    GridMaxFlow(const GridMaxFlow&) = delete;
    GridMaxFlow& operator=(const GridMaxFlow&) = delete;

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

    class Search;

    // A region of the tree, numbered as in a heap: the root is 1 and the
    // halves of r are 2r and 2r + 1; the leaves are [leaves_, 2 leaves_).
    struct Region {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Where its nodes' queues start in the shared queue memory.
        size_t queue = 0;
        // The last mark of its search; a search of the region made of it
        // starts after it.
        int32_t clock = 0;
        int height = 0;  // how many halvings down to its leaves
    };

    size_t node(int x, int y) const { return size_t(y + 1) * stride_ + size_t(x + 1); }
    size_t neighbour(size_t n, int d) const { return size_t(ptrdiff_t(n) + offset_[d]); }
    // The arc from n towards direction d, and the one coming back.
    static size_t arc(size_t n, int d) { return n * 8 + size_t(d); }
    size_t sister(size_t n, int d) const { return arc(neighbour(n, d), 7 - d); }

    // Points the arrays into memory_, the last grid's when it is large enough.
    void takeMemory();
    void split(size_t r, int x0, int y0, int x1, int y1, int height, size_t& queue);

    int width_, height_;
    size_t stride_, count_;
    ptrdiff_t offset_[8];
    size_t leaves_ = 1;
    std::vector<Region> regions_;

    // Per arc: residual capacity. Per node: the leftover terminal capacity
    // (to the source when positive, to the sink when negative), the ties
    // last set, the leaf it lies in (0 on the ring), the tree (parent
    // direction, the parent itself so walks to the root need no sum, which
    // tree, time and distance marks) and whether it waits in an active
    // queue. A ring of nodes round the grid, in no region, takes the links
    // leaving it, so no step checks bounds.
    double* residual_;
    double* terminal_;
    double* lastTies_;
    uint32_t* leaf_;
    uint8_t* parent_;
    uint32_t* up_;
    uint8_t* sink_;
    uint8_t* queued_;
    int32_t* time_;
    int32_t* distance_;
    // The active and orphan queues of every search; a region's are the
    // run of its leaves', free once its halves are done.
    uint32_t* active_;
    uint32_t* orphans_;
    // All of those arrays in one piece of zeroed memory. Memory fresh from
    // the system costs page faults that can outweigh a whole cut, so the last
    // grid's piece is kept for the next grid, which clears it instead.
    std::unique_ptr<platform::HugeArray<unsigned char>> memory_;
};

}  // namespace algorithms::grabcut
