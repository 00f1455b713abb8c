#pragma once
// Working memory for one GrabCut step, taken from a few pieces that earlier
// steps let go. Memory fresh from the system costs a page fault per page,
// which for buffers of megabytes filled once can cost more than the work
// that fills them; a kept piece has its pages already. The memory is not
// cleared between uses.

#include <cstddef>
#include <memory>

#include "platform/HugePages.h"

namespace algorithms::grabcut {

class Scratch {
public:
    explicit Scratch(size_t bytes);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // `count` elements of a trivial type, each array on a cache line of its
    // own, handed out in turn from the piece; the first call's array starts it.
    template <class T>
    T* take(size_t count) {
        used_ = (used_ + 63) / 64 * 64;
        T* p = reinterpret_cast<T*>(memory_->data() + used_);
        used_ += count * sizeof(T);
        return p;
    }

    // The bytes a piece needs for these arrays, as take() lays them out.
    template <class T>
    static size_t bytesFor(size_t& total, size_t count) {
        total = (total + 63) / 64 * 64 + count * sizeof(T);
        return total;
    }

private:
    std::unique_ptr<platform::HugeArray<unsigned char>> memory_;
    size_t used_ = 0;
};

}  // namespace algorithms::grabcut
