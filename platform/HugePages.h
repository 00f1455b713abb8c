#pragma once
// Large working memory in pages of its own, huge where the system gives
// them. Memory fresh from the system costs a page fault per 4 KiB, and for
// buffers of tens of megabytes that are filled once, the faults can cost
// more than the work that fills them.

#include <cstddef>
#include <new>
#include <type_traits>

namespace platform {

struct MappedPages {
    void* base = nullptr;
    size_t length = 0;
};

// At least `bytes` of zeroed memory starting on a huge-page boundary, with
// `headroom` mapped bytes just before it (at most one huge page). Throws
// std::bad_alloc when the system has none.
unsigned char* mapHugePages(size_t bytes, size_t headroom, MappedPages& pages);
void unmapPages(const MappedPages& pages);

// A zeroed array of a trivial type in huge pages.
template <class T>
class HugeArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    HugeArray() = default;
    explicit HugeArray(size_t count) : size_(count) {
        if (count) data_ = reinterpret_cast<T*>(mapHugePages(count * sizeof(T), 0, pages_));
    }
    ~HugeArray() {
        if (data_) unmapPages(pages_);
    }
    HugeArray(const HugeArray&) = delete;
    HugeArray& operator=(const HugeArray&) = delete;

    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    size_t size() const { return size_; }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
    MappedPages pages_;
};

}  // namespace platform
