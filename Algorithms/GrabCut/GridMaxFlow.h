#pragma once
// A minimum s-t cut of an 8-connected grid of pixels, by Boykov and
// Kolmogorov's augmenting paths on two search trees.
//
// The neighbour links are set once; the terminal ties may then change and
// the cut be taken again. Each cut starts from the flow the previous one
// left (a tie's change is added to its leftover capacity), so a later cut
// only pushes what changed. The memory is taken once, in huge pages.

#include <cstddef>
#include <cstdint>

#include "platform/HugePages.h"

namespace algorithms::grabcut {

class GridMaxFlow {
public:
    // The four links a pixel holds; the other four are its neighbours'.
    enum Link { UpLeft = 0, Up = 1, UpRight = 2, Left = 3 };

    GridMaxFlow(int width, int height);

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

    size_t node(int x, int y) const { return size_t(y + 1) * stride_ + size_t(x + 1); }
    size_t neighbour(size_t n, int d) const { return size_t(ptrdiff_t(n) + offset_[d]); }
    // The arc from n towards direction d, and the one coming back.
    static size_t arc(size_t n, int d) { return n * 8 + size_t(d); }
    size_t sister(size_t n, int d) const { return arc(neighbour(n, d), 7 - d); }

    void start();
    void setActive(size_t n);
    bool nextActive(size_t& n);
    void pushOrphanFront(size_t n);
    void pushOrphanBack(size_t n);
    void augment(size_t from, int d);
    // One layer more of n's tree; the direction of the arc where it meets
    // the other tree (leaving `from`, a source-tree node), or -1.
    template <bool Sink>
    int grow(size_t n, size_t& from);
    void adoptOrphans();
    template <bool Sink>
    void adoptOrphan(size_t n);
    // How far n's tree root is, or kFar when its path leads to an orphan;
    // marks the path with this round's time.
    int rootDistance(size_t n);

    int width_, height_;
    size_t stride_, count_;
    ptrdiff_t offset_[8];

    // Per arc: residual capacity. Per node: the leftover terminal capacity
    // (to the source when positive, to the sink when negative), the ties
    // last set, the tree (parent direction, which tree, time and distance
    // marks) and whether it waits in the active queue. A ring of free
    // nodes round the grid takes the links leaving it, so no step checks
    // bounds.
    platform::HugeArray<double> residual_;
    platform::HugeArray<double> terminal_;
    platform::HugeArray<double> lastTies_;
    platform::HugeArray<uint8_t> parent_;
    platform::HugeArray<uint8_t> sink_;
    platform::HugeArray<uint8_t> queued_;
    platform::HugeArray<int32_t> time_;
    platform::HugeArray<int32_t> distance_;
    // Queues as rings: each node is in each at most once.
    platform::HugeArray<uint32_t> active_;
    size_t activeHead_ = 0, activeCount_ = 0;
    platform::HugeArray<uint32_t> orphans_;
    size_t orphanHead_ = 0, orphanCount_ = 0;
    int32_t clock_ = 0;
};

}  // namespace algorithms::grabcut
