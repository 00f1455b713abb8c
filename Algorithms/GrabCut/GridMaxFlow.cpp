#include "Algorithms/GrabCut/GridMaxFlow.h"

#include <algorithm>

#include "platform/dispatch/Dispatch.h"

namespace algorithms::grabcut {

namespace {
// Directions in an order where 7 − d is the opposite of d.
constexpr int kDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int kDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
}  // namespace

// One search over the nodes of a rectangle of the grid (its region): the
// trees grow, and paths are pushed, only along arcs between its own nodes.
// The queues are rings: each node is in each at most once.
class GridMaxFlow::Search {
public:
    Search(GridMaxFlow& g, int x0, int y0, int x1, int y1)
        : g_(g), x0_(x0), y0_(y0), x1_(x1), y1_(y1), region_(g.region_[g.node(x0, y0)]) {
        const size_t n = size_t(x1 - x0) * size_t(y1 - y0);
        active_.resize(n);
        orphans_.resize(n);
    }

    void run() {
        start();
        bool haveCurrent = false;
        size_t current = 0;
        for (;;) {
            size_t n = 0;
            bool have = false;
            if (haveCurrent) {
                g_.queued_[current] = 0;
                if (g_.parent_[current] != kFree) {
                    n = current;
                    have = true;
                }
            }
            if (!have && !nextActive(n)) break;

            // Grows n's tree by one layer, until it meets the other tree.
            size_t from = 0;
            const int meet = g_.sink_[n] ? grow<true>(n, from) : grow<false>(n, from);
            ++clock_;
            if (meet < 0) {
                haveCurrent = false;
                continue;
            }
            // n stays current, and out of the queue, until it stops meeting.
            g_.queued_[n] = 1;
            current = n;
            haveCurrent = true;
            augment(from, meet);
            adoptOrphans();
        }
    }

private:
    bool mine(size_t j) const { return g_.region_[j] == region_; }

    void start() {
        for (int y = y0_; y < y1_; ++y)
            for (size_t n = g_.node(x0_, y), end = g_.node(x1_, y); n < end; ++n) {
                g_.queued_[n] = 0;
                g_.time_[n] = 0;
                g_.sink_[n] = g_.terminal_[n] < 0;
                if (g_.terminal_[n] != 0) {
                    g_.parent_[n] = kTerminal;
                    g_.distance_[n] = 1;
                    setActive(n);
                } else {
                    g_.parent_[n] = kFree;
                    g_.distance_[n] = 0;
                }
            }
    }

    void setActive(size_t n) {
        if (g_.queued_[n]) return;
        g_.queued_[n] = 1;
        active_[(activeHead_ + activeCount_++) % active_.size()] = uint32_t(n);
    }

    bool nextActive(size_t& n) {
        while (activeCount_) {
            n = active_[activeHead_];
            activeHead_ = (activeHead_ + 1) % active_.size();
            --activeCount_;
            g_.queued_[n] = 0;
            if (g_.parent_[n] != kFree) return true;
        }
        return false;
    }

    void pushOrphanFront(size_t n) {
        g_.parent_[n] = kOrphan;
        orphanHead_ = (orphanHead_ + orphans_.size() - 1) % orphans_.size();
        orphans_[orphanHead_] = uint32_t(n);
        ++orphanCount_;
    }

    void pushOrphanBack(size_t n) {
        g_.parent_[n] = kOrphan;
        orphans_[(orphanHead_ + orphanCount_++) % orphans_.size()] = uint32_t(n);
    }

    void augment(size_t from, int d) {
        double* residual = g_.residual_.data();
        const uint8_t* parent = g_.parent_.data();
        const size_t to = g_.neighbour(from, d);
        // The bottleneck: the middle arc, the source tree's arcs towards the
        // leaves, the sink tree's arcs towards the root, and both roots' ties.
        double flow = residual[arc(from, d)];
        size_t n = from;
        for (uint8_t p; (p = parent[n]) != kTerminal; n = g_.neighbour(n, p))
            flow = std::min(flow, residual[g_.sister(n, p)]);
        flow = std::min(flow, g_.terminal_[n]);
        n = to;
        for (uint8_t p; (p = parent[n]) != kTerminal; n = g_.neighbour(n, p)) flow = std::min(flow, residual[arc(n, p)]);
        flow = std::min(flow, -g_.terminal_[n]);

        residual[arc(from, d)] -= flow;
        residual[g_.sister(from, d)] += flow;
        for (n = from;;) {
            const uint8_t p = parent[n];
            if (p == kTerminal) break;
            const size_t up = g_.neighbour(n, p);
            residual[arc(n, p)] += flow;
            if ((residual[g_.sister(n, p)] -= flow) == 0) pushOrphanFront(n);
            n = up;
        }
        if ((g_.terminal_[n] -= flow) == 0) pushOrphanFront(n);
        for (n = to;;) {
            const uint8_t p = parent[n];
            if (p == kTerminal) break;
            const size_t up = g_.neighbour(n, p);
            residual[g_.sister(n, p)] += flow;
            if ((residual[arc(n, p)] -= flow) == 0) pushOrphanFront(n);
            n = up;
        }
        if ((g_.terminal_[n] += flow) == 0) pushOrphanFront(n);
    }

    // How far n's tree root is, or kFar when its path leads to an orphan;
    // marks the path with this round's time.
    int rootDistance(size_t n) {
        int d = 0;
        for (size_t j = n;;) {
            if (g_.time_[j] == clock_) {
                d += g_.distance_[j];
                break;
            }
            const uint8_t p = g_.parent_[j];
            ++d;
            if (p == kTerminal) {
                g_.time_[j] = clock_;
                g_.distance_[j] = 1;
                break;
            }
            if (p == kOrphan) return kFar;
            j = g_.neighbour(j, p);
        }
        // Marks the path, so later searches stop where this one went.
        int mark = d;
        for (size_t j = n; g_.time_[j] != clock_; j = g_.neighbour(j, g_.parent_[j])) {
            g_.time_[j] = clock_;
            g_.distance_[j] = mark--;
        }
        return d;
    }

    template <bool Sink>
    void adoptOrphan(size_t n) {
        // The residual arc that a parent in direction d would carry flow by:
        // from it to n in the source tree, from n to it in the sink tree.
        auto open = [&](int d) { return g_.residual_[Sink ? arc(n, d) : g_.sister(n, d)] != 0; };
        int best = kFar, bestDirection = -1;
        for (int d = 0; d < 8; ++d) {
            if (!open(d)) continue;
            const size_t j = g_.neighbour(n, d);
            if (!mine(j) || bool(g_.sink_[j]) != Sink || g_.parent_[j] == kFree) continue;
            const int distance = rootDistance(j);
            if (distance < best) {
                best = distance;
                bestDirection = d;
            }
        }
        if (bestDirection >= 0) {
            g_.parent_[n] = uint8_t(bestDirection);
            g_.time_[n] = clock_;
            g_.distance_[n] = best + 1;
            return;
        }
        // No way back to the root: n is free, its neighbours in the tree may
        // grow into it again, and its children are orphans in turn.
        g_.parent_[n] = kFree;
        for (int d = 0; d < 8; ++d) {
            const size_t j = g_.neighbour(n, d);
            if (!mine(j)) continue;
            const uint8_t p = g_.parent_[j];
            if (bool(g_.sink_[j]) != Sink || p == kFree) continue;
            if (open(d)) setActive(j);
            if (p < 8 && g_.neighbour(j, p) == n) pushOrphanBack(j);
        }
    }

    void adoptOrphans() {
        while (orphanCount_) {
            const size_t n = orphans_[orphanHead_];
            orphanHead_ = (orphanHead_ + 1) % orphans_.size();
            --orphanCount_;
            if (g_.sink_[n]) adoptOrphan<true>(n);
            else adoptOrphan<false>(n);
        }
    }

    // One layer more of n's tree; the direction of the arc where it meets
    // the other tree (leaving `from`, a source-tree node), or -1.
    template <bool Sink>
    int grow(size_t n, size_t& from) {
        for (int d = 0; d < 8; ++d) {
            // The source tree grows along arcs leaving n, the sink tree along
            // arcs coming into it.
            if (g_.residual_[Sink ? g_.sister(n, d) : arc(n, d)] == 0) continue;
            const size_t j = g_.neighbour(n, d);
            if (!mine(j)) continue;
            if (g_.parent_[j] == kFree) {
                g_.sink_[j] = Sink;
                g_.parent_[j] = uint8_t(7 - d);
                g_.time_[j] = g_.time_[n];
                g_.distance_[j] = g_.distance_[n] + 1;
                setActive(j);
            } else if (bool(g_.sink_[j]) != Sink) {
                // The path's middle arc runs from the source tree's side.
                from = Sink ? j : n;
                return Sink ? 7 - d : d;
            } else if (g_.time_[j] <= g_.time_[n] && g_.distance_[j] > g_.distance_[n]) {
                // A shorter way to the root.
                g_.parent_[j] = uint8_t(7 - d);
                g_.time_[j] = g_.time_[n];
                g_.distance_[j] = g_.distance_[n] + 1;
            }
        }
        return -1;
    }

    GridMaxFlow& g_;
    int x0_, y0_, x1_, y1_;
    uint32_t region_;
    std::vector<uint32_t> active_, orphans_;
    size_t activeHead_ = 0, activeCount_ = 0;
    size_t orphanHead_ = 0, orphanCount_ = 0;
    int32_t clock_ = 0;
};

GridMaxFlow::GridMaxFlow(int width, int height, int block)
    : width_(width),
      height_(height),
      block_(std::max(block, 1)),
      stride_(size_t(width) + 2),
      count_(stride_ * (size_t(height) + 2)),
      residual_(count_ * 8),
      terminal_(count_),
      lastTies_(count_),
      region_(count_),
      parent_(count_),
      sink_(count_),
      queued_(count_),
      time_(count_),
      distance_(count_) {
    for (int d = 0; d < 8; ++d) offset_[d] = ptrdiff_t(kDy[d]) * ptrdiff_t(stride_) + kDx[d];
    for (size_t n = 0; n < count_; ++n) region_[n] = kOutside;
}

void GridMaxFlow::setLink(int x, int y, Link link, double capacity) {
    const int d = int(link);
    const int nx = x + kDx[d], ny = y + kDy[d];
    if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) return;
    const size_t n = node(x, y);
    residual_[arc(n, d)] = capacity;
    residual_[sister(n, d)] = capacity;
}

void GridMaxFlow::setTerminals(int x, int y, double source, double sink) {
    const size_t n = node(x, y);
    const double ties = source - sink;
    terminal_[n] += ties - lastTies_[n];
    lastTies_[n] = ties;
}

uint32_t GridMaxFlow::markRegions(int bw, int bh) {
    const uint32_t across = uint32_t((width_ + bw - 1) / bw), down = uint32_t((height_ + bh - 1) / bh);
    platform::dispatch::parallelRows(height_, width_, [&](int r0, int r1) {
        for (int y = r0; y < r1; ++y) {
            const uint32_t row = uint32_t(y / bh) * across;
            for (int x = 0; x < width_; ++x) region_[node(x, y)] = row + uint32_t(x / bw);
        }
    });
    return across * down;
}

void GridMaxFlow::cut() {
    if (width_ <= 0 || height_ <= 0) return;
    // Blocks of block_ pixels a side, then each level's blocks twice as wide
    // or twice as high in turn, until one block holds the grid.
    int bw = block_, bh = block_;
    for (bool last = false; !last;) {
        last = bw >= width_ && bh >= height_;
        const uint32_t regions = markRegions(std::min(bw, width_), std::min(bh, height_));
        const int across = (width_ + bw - 1) / bw;
        platform::dispatch::apply(regions, [&](size_t r) {
            const int bx = int(r % size_t(across)), by = int(r / size_t(across));
            const int x0 = bx * bw, y0 = by * bh;
            Search(*this, x0, y0, std::min(width_, x0 + bw), std::min(height_, y0 + bh)).run();
        });
        if (bw < width_ && (bw <= bh || bh >= height_)) bw *= 2;
        else bh *= 2;
    }
}

}  // namespace algorithms::grabcut
