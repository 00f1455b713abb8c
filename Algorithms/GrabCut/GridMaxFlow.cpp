#include "Algorithms/GrabCut/GridMaxFlow.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/dispatch/Dispatch.h"

namespace algorithms::grabcut {

namespace {
// Directions in an order where 7 − d is the opposite of d.
constexpr int kDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int kDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
}  // namespace

// One search over the nodes of a region: the trees grow, and paths are
// pushed, only along arcs between its own nodes. The queues are rings: each
// node is in each at most once.
class GridMaxFlow::Search {
public:
    Search(GridMaxFlow& g, size_t r)
        : g_(g),
          r_(r),
          region_(g.regions_[r]),
          capacity_(size_t(region_.x1 - region_.x0) * size_t(region_.y1 - region_.y0)),
          active_(g.active_ + region_.queue),
          orphans_(g.orphans_ + region_.queue) {}

    // A leaf's search starts its trees afresh from the ties; a larger
    // region's keeps its halves' trees and grows them from the seam.
    void run() {
        if (region_.height == 0) start();
        else resume();
        if (capacity_) search();
        region_.clock = clock_;
    }

private:
    bool mine(size_t j) const { return (g_.leaf_[j] >> region_.height) == r_; }

    void search() {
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

    void start() {
        for (int y = region_.y0; y < region_.y1; ++y)
            for (size_t n = g_.node(region_.x0, y), end = g_.node(region_.x1, y); n < end; ++n) {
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

    // The halves' searches ended with no active node: only the nodes on
    // either side of the seam have new neighbours to grow into. Their marks
    // are older than any this search makes.
    void resume() {
        const Region& a = g_.regions_[2 * r_];
        const Region& b = g_.regions_[2 * r_ + 1];
        clock_ = std::max(a.clock, b.clock) + 1;
        if (a.x0 == a.x1 || a.y0 == a.y1 || b.x0 == b.x1 || b.y0 == b.y1) return;
        auto activate = [&](int x, int y) {
            const size_t n = g_.node(x, y);
            if (g_.parent_[n] != kFree) setActive(n);
        };
        if (a.x1 == b.x0)
            for (int y = region_.y0; y < region_.y1; ++y) {
                activate(a.x1 - 1, y);
                activate(b.x0, y);
            }
        else
            for (int x = region_.x0; x < region_.x1; ++x) {
                activate(x, a.y1 - 1);
                activate(x, b.y0);
            }
    }

    size_t wrap(size_t i) const { return i >= capacity_ ? i - capacity_ : i; }

    void setActive(size_t n) {
        if (g_.queued_[n]) return;
        g_.queued_[n] = 1;
        active_[wrap(activeHead_ + activeCount_++)] = uint32_t(n);
    }

    bool nextActive(size_t& n) {
        while (activeCount_) {
            n = active_[activeHead_];
            activeHead_ = wrap(activeHead_ + 1);
            --activeCount_;
            g_.queued_[n] = 0;
            if (g_.parent_[n] != kFree) return true;
        }
        return false;
    }

    void pushOrphanFront(size_t n) {
        g_.parent_[n] = kOrphan;
        orphanHead_ = orphanHead_ == 0 ? capacity_ - 1 : orphanHead_ - 1;
        orphans_[orphanHead_] = uint32_t(n);
        ++orphanCount_;
    }

    void pushOrphanBack(size_t n) {
        g_.parent_[n] = kOrphan;
        orphans_[wrap(orphanHead_ + orphanCount_++)] = uint32_t(n);
    }

    void augment(size_t from, int d) {
        double* residual = g_.residual_;
        const uint8_t* parent = g_.parent_;
        const uint32_t* up = g_.up_;
        const size_t to = g_.neighbour(from, d);
        // The bottleneck: the middle arc, the source tree's arcs towards the
        // leaves, the sink tree's arcs towards the root, and both roots'
        // ties. The path's arcs are kept, each as the one the flow runs
        // along with its node, so the second walk only adds and subtracts.
        path_.clear();
        double flow = residual[arc(from, d)];
        size_t n = from;
        for (uint8_t p; (p = parent[n]) != kTerminal; n = up[n]) {
            const size_t along = g_.sister(n, p);
            path_.push_back({along, arc(n, p), n});
            flow = std::min(flow, residual[along]);
        }
        const size_t sourceRoot = n;
        flow = std::min(flow, g_.terminal_[n]);
        const size_t sourceSteps = path_.size();
        n = to;
        for (uint8_t p; (p = parent[n]) != kTerminal; n = up[n]) {
            const size_t along = arc(n, p);
            path_.push_back({along, g_.sister(n, p), n});
            flow = std::min(flow, residual[along]);
        }
        const size_t sinkRoot = n;
        flow = std::min(flow, -g_.terminal_[n]);

        residual[arc(from, d)] -= flow;
        residual[g_.sister(from, d)] += flow;
        auto push = [&](size_t first, size_t end) {
            for (size_t i = first; i < end; ++i) {
                const Step& s = path_[i];
                residual[s.back] += flow;
                if ((residual[s.along] -= flow) == 0) pushOrphanFront(s.node);
            }
        };
        push(0, sourceSteps);
        if ((g_.terminal_[sourceRoot] -= flow) == 0) pushOrphanFront(sourceRoot);
        push(sourceSteps, path_.size());
        if ((g_.terminal_[sinkRoot] += flow) == 0) pushOrphanFront(sinkRoot);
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
            j = g_.up_[j];
        }
        // Marks the path, so later searches stop where this one went.
        int mark = d;
        for (size_t j = n; g_.time_[j] != clock_; j = g_.up_[j]) {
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
            g_.up_[n] = uint32_t(g_.neighbour(n, bestDirection));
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
            if (p < 8 && g_.up_[j] == n) pushOrphanBack(j);
        }
    }

    void adoptOrphans() {
        while (orphanCount_) {
            const size_t n = orphans_[orphanHead_];
            orphanHead_ = wrap(orphanHead_ + 1);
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
                g_.up_[j] = uint32_t(n);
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
                g_.up_[j] = uint32_t(n);
                g_.time_[j] = g_.time_[n];
                g_.distance_[j] = g_.distance_[n] + 1;
            }
        }
        return -1;
    }

    // An arc of an augmenting path: the one its flow runs along, the one
    // back, and the node below it in its tree.
    struct Step {
        size_t along, back, node;
    };

    GridMaxFlow& g_;
    std::vector<Step> path_;
    size_t r_;
    Region& region_;
    size_t capacity_;
    uint32_t* active_;
    uint32_t* orphans_;
    size_t activeHead_ = 0, activeCount_ = 0;
    size_t orphanHead_ = 0, orphanCount_ = 0;
    int32_t clock_ = 0;
};

namespace {
// The memory of the grid last let go, and the most kept.
std::mutex spareMutex;
std::unique_ptr<platform::HugeArray<unsigned char>> spare;
constexpr size_t kMostKept = size_t(128) << 20;
}  // namespace

void GridMaxFlow::takeMemory() {
    // Each array on a cache line of its own.
    size_t bytes = 0;
    auto place = [&](auto*& array, size_t count) {
        bytes = (bytes + 63) / 64 * 64;
        const size_t at = bytes;
        bytes += count * sizeof(*array);
        return at;
    };
    const size_t at[] = {place(residual_, count_ * 8), place(terminal_, count_), place(lastTies_, count_),
                         place(leaf_, count_),         place(parent_, count_),   place(up_, count_),
                         place(sink_, count_),         place(queued_, count_),   place(time_, count_),
                         place(distance_, count_),     place(active_, count_),   place(orphans_, count_)};
    {
        std::lock_guard lock(spareMutex);
        if (spare && spare->size() >= bytes) memory_ = std::move(spare);
    }
    if (memory_) {
        unsigned char* base = memory_->data();
        platform::dispatch::applyInBands(bytes, 16, [&](size_t first, size_t end) {
            std::memset(base + first, 0, end - first);
        });
    } else {
        memory_ = std::make_unique<platform::HugeArray<unsigned char>>(std::max<size_t>(bytes, 1));
    }
    unsigned char* base = memory_->data();
    residual_ = reinterpret_cast<double*>(base + at[0]);
    terminal_ = reinterpret_cast<double*>(base + at[1]);
    lastTies_ = reinterpret_cast<double*>(base + at[2]);
    leaf_ = reinterpret_cast<uint32_t*>(base + at[3]);
    parent_ = base + at[4];
    up_ = reinterpret_cast<uint32_t*>(base + at[5]);
    sink_ = base + at[6];
    queued_ = base + at[7];
    time_ = reinterpret_cast<int32_t*>(base + at[8]);
    distance_ = reinterpret_cast<int32_t*>(base + at[9]);
    active_ = reinterpret_cast<uint32_t*>(base + at[10]);
    orphans_ = reinterpret_cast<uint32_t*>(base + at[11]);
}

GridMaxFlow::~GridMaxFlow() {
    if (memory_->size() > kMostKept) return;
    std::unique_ptr<platform::HugeArray<unsigned char>> older;
    std::lock_guard lock(spareMutex);
    if (spare && spare->size() > memory_->size()) return;
    older = std::move(spare);
    spare = std::move(memory_);
}

GridMaxFlow::GridMaxFlow(int width, int height, int block)
    : width_(width),
      height_(height),
      stride_(size_t(std::max(width, 0)) + 2),
      count_(stride_ * (size_t(std::max(height, 0)) + 2)) {
    takeMemory();
    for (int d = 0; d < 8; ++d) offset_[d] = ptrdiff_t(kDy[d]) * ptrdiff_t(stride_) + kDx[d];
    if (width_ <= 0 || height_ <= 0) return;
    // About one leaf per block × block pixels.
    const double side = std::max(block, 1);
    const double blocks = double(width_) * double(height_) / (side * side);
    int levels = 0;
    while (double(size_t(1) << levels) < blocks) ++levels;
    leaves_ = size_t(1) << levels;
    regions_.resize(2 * leaves_);
    size_t queue = 0;
    split(1, 0, 0, width_, height_, levels, queue);
}

void GridMaxFlow::split(size_t r, int x0, int y0, int x1, int y1, int height, size_t& queue) {
    regions_[r] = Region{x0, y0, x1, y1, queue, 0, height};
    if (height == 0) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) leaf_[node(x, y)] = uint32_t(r);
        queue += size_t(x1 - x0) * size_t(y1 - y0);
        return;
    }
    if (x1 - x0 >= y1 - y0) {
        const int xs = x0 + (x1 - x0) / 2;
        split(2 * r, x0, y0, xs, y1, height - 1, queue);
        split(2 * r + 1, xs, y0, x1, y1, height - 1, queue);
    } else {
        const int ys = y0 + (y1 - y0) / 2;
        split(2 * r, x0, y0, x1, ys, height - 1, queue);
        split(2 * r + 1, x0, ys, x1, y1, height - 1, queue);
    }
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

void GridMaxFlow::cut() {
    if (width_ <= 0 || height_ <= 0) return;
    // Per region above the leaves, how many of its halves are done.
    std::unique_ptr<std::atomic<uint8_t>[]> halvesDone(new std::atomic<uint8_t>[leaves_]);
    for (size_t r = 0; r < leaves_; ++r) halvesDone[r].store(0, std::memory_order_relaxed);
    // One searching thread a core, each taking the next leaf when done: a
    // thread more would share a core with the one searching the largest
    // regions, which the others wait for.
    std::atomic<size_t> nextLeaf{0};
    const size_t threads = std::clamp<size_t>(platform::dispatch::concurrency(), 1, leaves_);
    platform::dispatch::apply(threads, [&](size_t) {
        for (size_t i; (i = nextLeaf.fetch_add(1, std::memory_order_relaxed)) < leaves_;) {
            size_t r = leaves_ + i;
            Search(*this, r).run();
            // The thread that finishes the second half searches the whole;
            // the count's order makes the other half's work visible to it.
            while (r > 1) {
                r /= 2;
                if (halvesDone[r].fetch_add(1, std::memory_order_acq_rel) == 0) break;
                Search(*this, r).run();
            }
        }
    });
}

}  // namespace algorithms::grabcut
