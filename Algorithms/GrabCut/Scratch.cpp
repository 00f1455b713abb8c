#include "Algorithms/GrabCut/Scratch.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace algorithms::grabcut {

namespace {
// Pieces let go, at most a few and none past a size worth keeping.
std::mutex keptMutex;
std::vector<std::unique_ptr<platform::HugeArray<unsigned char>>> kept;
constexpr size_t kMostPieces = 4;
constexpr size_t kLargestKept = size_t(64) << 20;
}  // namespace

Scratch::Scratch(size_t bytes) {
    {
        std::lock_guard lock(keptMutex);
        // The smallest kept piece that is large enough.
        auto best = kept.end();
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if ((*it)->size() >= bytes && (best == kept.end() || (*it)->size() < (*best)->size())) best = it;
        if (best != kept.end()) {
            memory_ = std::move(*best);
            kept.erase(best);
        }
    }
    if (!memory_) memory_ = std::make_unique<platform::HugeArray<unsigned char>>(std::max<size_t>(bytes, 1));
}

Scratch::~Scratch() {
    if (memory_->size() > kLargestKept) return;
    std::unique_ptr<platform::HugeArray<unsigned char>> dropped;
    std::lock_guard lock(keptMutex);
    kept.push_back(std::move(memory_));
    if (kept.size() > kMostPieces) {
        // The smallest goes.
        auto smallest = std::min_element(kept.begin(), kept.end(),
                                         [](const auto& a, const auto& b) { return a->size() < b->size(); });
        dropped = std::move(*smallest);
        kept.erase(smallest);
    }
}

}  // namespace algorithms::grabcut
