#include "Algorithms/GrabCut/GridMaxFlow.h"

#include <algorithm>

namespace algorithms::grabcut {

namespace {
// Directions in an order where 7 − d is the opposite of d.
constexpr int kDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int kDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
}  // namespace

GridMaxFlow::GridMaxFlow(int width, int height)
    : width_(width),
      height_(height),
      stride_(size_t(width) + 2),
      count_(stride_ * (size_t(height) + 2)),
      residual_(count_ * 8),
      terminal_(count_),
      lastTies_(count_),
      parent_(count_),
      sink_(count_),
      queued_(count_),
      time_(count_),
      distance_(count_),
      active_(count_),
      orphans_(count_) {
    for (int d = 0; d < 8; ++d) offset_[d] = ptrdiff_t(kDy[d]) * ptrdiff_t(stride_) + kDx[d];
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

void GridMaxFlow::setActive(size_t n) {
    if (queued_[n]) return;
    queued_[n] = 1;
    active_[(activeHead_ + activeCount_++) % count_] = uint32_t(n);
}

bool GridMaxFlow::nextActive(size_t& n) {
    while (activeCount_) {
        n = active_[activeHead_];
        activeHead_ = (activeHead_ + 1) % count_;
        --activeCount_;
        queued_[n] = 0;
        if (parent_[n] != kFree) return true;
    }
    return false;
}

void GridMaxFlow::pushOrphanFront(size_t n) {
    parent_[n] = kOrphan;
    orphanHead_ = (orphanHead_ + count_ - 1) % count_;
    orphans_[orphanHead_] = uint32_t(n);
    ++orphanCount_;
}

void GridMaxFlow::pushOrphanBack(size_t n) {
    parent_[n] = kOrphan;
    orphans_[(orphanHead_ + orphanCount_++) % count_] = uint32_t(n);
}

void GridMaxFlow::start() {
    activeHead_ = activeCount_ = 0;
    orphanHead_ = orphanCount_ = 0;
    clock_ = 0;
    for (size_t n = 0; n < count_; ++n) {
        queued_[n] = 0;
        time_[n] = 0;
        sink_[n] = terminal_[n] < 0;
        if (terminal_[n] != 0) {
            parent_[n] = kTerminal;
            distance_[n] = 1;
            setActive(n);
        } else {
            parent_[n] = kFree;
            distance_[n] = 0;
        }
    }
}

void GridMaxFlow::augment(size_t from, int d) {
    const size_t to = neighbour(from, d);
    // The bottleneck: the middle arc, the source tree's arcs towards the
    // leaves, the sink tree's arcs towards the root, and both roots' ties.
    double flow = residual_[arc(from, d)];
    size_t n = from;
    for (uint8_t p; (p = parent_[n]) != kTerminal; n = neighbour(n, p)) flow = std::min(flow, residual_[sister(n, p)]);
    flow = std::min(flow, terminal_[n]);
    n = to;
    for (uint8_t p; (p = parent_[n]) != kTerminal; n = neighbour(n, p)) flow = std::min(flow, residual_[arc(n, p)]);
    flow = std::min(flow, -terminal_[n]);

    residual_[arc(from, d)] -= flow;
    residual_[sister(from, d)] += flow;
    for (n = from;;) {
        const uint8_t p = parent_[n];
        if (p == kTerminal) break;
        const size_t up = neighbour(n, p);
        residual_[arc(n, p)] += flow;
        if ((residual_[sister(n, p)] -= flow) == 0) pushOrphanFront(n);
        n = up;
    }
    if ((terminal_[n] -= flow) == 0) pushOrphanFront(n);
    for (n = to;;) {
        const uint8_t p = parent_[n];
        if (p == kTerminal) break;
        const size_t up = neighbour(n, p);
        residual_[sister(n, p)] += flow;
        if ((residual_[arc(n, p)] -= flow) == 0) pushOrphanFront(n);
        n = up;
    }
    if ((terminal_[n] += flow) == 0) pushOrphanFront(n);
}

int GridMaxFlow::rootDistance(size_t n) {
    int d = 0;
    for (size_t j = n;;) {
        if (time_[j] == clock_) {
            d += distance_[j];
            break;
        }
        const uint8_t p = parent_[j];
        ++d;
        if (p == kTerminal) {
            time_[j] = clock_;
            distance_[j] = 1;
            break;
        }
        if (p == kOrphan) return kFar;
        j = neighbour(j, p);
    }
    // Marks the path, so later searches stop where this one went.
    int mark = d;
    for (size_t j = n; time_[j] != clock_; j = neighbour(j, parent_[j])) {
        time_[j] = clock_;
        distance_[j] = mark--;
    }
    return d;
}

template <bool Sink>
void GridMaxFlow::adoptOrphan(size_t n) {
    // The residual arc that a parent in direction d would carry flow by:
    // from it to n in the source tree, from n to it in the sink tree.
    auto open = [&](int d) { return residual_[Sink ? arc(n, d) : sister(n, d)] != 0; };
    int best = kFar, bestDirection = -1;
    for (int d = 0; d < 8; ++d) {
        const size_t j = neighbour(n, d);
        if (!open(d) || bool(sink_[j]) != Sink || parent_[j] == kFree) continue;
        const int distance = rootDistance(j);
        if (distance < best) {
            best = distance;
            bestDirection = d;
        }
    }
    if (bestDirection >= 0) {
        parent_[n] = uint8_t(bestDirection);
        time_[n] = clock_;
        distance_[n] = best + 1;
        return;
    }
    // No way back to the root: n is free, its neighbours in the tree may
    // grow into it again, and its children are orphans in turn.
    parent_[n] = kFree;
    for (int d = 0; d < 8; ++d) {
        const size_t j = neighbour(n, d);
        const uint8_t p = parent_[j];
        if (bool(sink_[j]) != Sink || p == kFree) continue;
        if (open(d)) setActive(j);
        if (p < 8 && neighbour(j, p) == n) pushOrphanBack(j);
    }
}

void GridMaxFlow::adoptOrphans() {
    while (orphanCount_) {
        const size_t n = orphans_[orphanHead_];
        orphanHead_ = (orphanHead_ + 1) % count_;
        --orphanCount_;
        if (sink_[n]) adoptOrphan<true>(n);
        else adoptOrphan<false>(n);
    }
}

template <bool Sink>
int GridMaxFlow::grow(size_t n, size_t& from) {
    for (int d = 0; d < 8; ++d) {
        // The source tree grows along arcs leaving n, the sink tree along
        // arcs coming into it.
        if (residual_[Sink ? sister(n, d) : arc(n, d)] == 0) continue;
        const size_t j = neighbour(n, d);
        if (parent_[j] == kFree) {
            sink_[j] = Sink;
            parent_[j] = uint8_t(7 - d);
            time_[j] = time_[n];
            distance_[j] = distance_[n] + 1;
            setActive(j);
        } else if (bool(sink_[j]) != Sink) {
            // The path's middle arc runs from the source tree's side.
            from = Sink ? j : n;
            return Sink ? 7 - d : d;
        } else if (time_[j] <= time_[n] && distance_[j] > distance_[n]) {
            // A shorter way to the root.
            parent_[j] = uint8_t(7 - d);
            time_[j] = time_[n];
            distance_[j] = distance_[n] + 1;
        }
    }
    return -1;
}

void GridMaxFlow::cut() {
    start();
    bool haveCurrent = false;
    size_t current = 0;
    for (;;) {
        size_t n = 0;
        bool have = false;
        if (haveCurrent) {
            queued_[current] = 0;
            if (parent_[current] != kFree) {
                n = current;
                have = true;
            }
        }
        if (!have && !nextActive(n)) break;

        // Grows n's tree by one layer, until it meets the other tree.
        size_t from = 0;
        const int meet = sink_[n] ? grow<true>(n, from) : grow<false>(n, from);
        ++clock_;
        if (meet < 0) {
            haveCurrent = false;
            continue;
        }
        // n stays current, and out of the queue, until it stops meeting.
        queued_[n] = 1;
        current = n;
        haveCurrent = true;
        augment(from, meet);
        adoptOrphans();
    }
}

}  // namespace algorithms::grabcut
