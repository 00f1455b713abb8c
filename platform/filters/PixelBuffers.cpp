#include "platform/filters/PixelBuffers.h"

#include "platform/HugePages.h"

#include <limits>
#include <map>
#include <mutex>
#include <new>

namespace platform::filters {
namespace {

// Each block starts with its capacity, so a buffer handed out in a larger
// block than it asked for goes back whole.
constexpr size_t kHeader = 64;

// Blocks from this size on are mapped on their own, in huge pages where the
// system gives them: a full-size picture's float buffer is hundreds of
// megabytes, and faulting it in 4 KiB at a time costs more than the kernels
// that fill it.
constexpr size_t kMappedFrom = size_t(8) << 20;

uchar* allocateBlock(size_t bytes) {
    if (bytes < kMappedFrom) return static_cast<uchar*>(cv::fastMalloc(bytes + kHeader)) + kHeader;
    MappedPages pages;
    uchar* data = mapHugePages(bytes, kHeader, pages);
    *reinterpret_cast<MappedPages*>(data - kHeader + sizeof(size_t)) = pages;
    return data;
}

void freeBlock(uchar* data, size_t capacity) {
    if (capacity < kMappedFrom) return cv::fastFree(data - kHeader);
    unmapPages(*reinterpret_cast<const MappedPages*>(data - kHeader + sizeof(size_t)));
}

class Recycler final : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step, cv::AccessFlag,
                           cv::UMatUsageFlags) const override {
        size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                if (data && step[i] != cv::Mat::AUTO_STEP)
                    total = step[i];
                else
                    step[i] = total;
            }
            total *= size_t(sizes[i]);
        }
        auto* u = new cv::UMatData(this);
        u->data = u->origdata = data ? static_cast<uchar*>(data) : take(total);
        u->size = total;
        if (data) u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }
    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }
    void deallocate(cv::UMatData* u) const override {
        if (!u) return;
        if (!(u->flags & cv::UMatData::USER_ALLOCATED)) give(u->origdata);
        delete u;
    }

    void beginRender() const {
        std::lock_guard lock(mutex_);
        ++renders_;
    }
    void endRender() const {
        std::lock_guard lock(mutex_);
        if (--renders_ > 0) return;
        // Largest first: those are the rare full-size pictures.
        while (kept_ > kKeptBytes) {
            const auto largest = std::prev(free_.end());
            kept_ -= largest->first;
            freeBlock(largest->second, largest->first);
            free_.erase(largest);
        }
    }
    size_t kept() const {
        std::lock_guard lock(mutex_);
        return kept_;
    }

private:
    static size_t& capacityOf(uchar* data) { return *reinterpret_cast<size_t*>(data - kHeader); }

    uchar* take(size_t bytes) const {
        {
            std::lock_guard lock(mutex_);
            // A kept block up to a quarter larger serves; a larger one would
            // hold memory a smaller request does not need.
            const auto it = free_.lower_bound(bytes);
            if (it != free_.end() && it->first - bytes <= bytes / 4) {
                uchar* data = it->second;
                kept_ -= it->first;
                free_.erase(it);
                return data;
            }
        }
        uchar* data = allocateBlock(bytes);  // throws when out of memory
        capacityOf(data) = bytes;
        return data;
    }

    void give(uchar* data) const {
        const size_t capacity = capacityOf(data);
        {
            std::lock_guard lock(mutex_);
            if (renders_ > 0 || kept_ + capacity <= kKeptBytes) {
                free_.emplace(capacity, data);
                kept_ += capacity;
                return;
            }
        }
        freeBlock(data, capacity);
    }

    mutable std::mutex mutex_;
    mutable std::multimap<size_t, uchar*> free_;  // capacity → block
    mutable size_t kept_ = 0;
    mutable int renders_ = 0;
};

Recycler& recycler() {
    static Recycler* r = new Recycler();  // outlives every buffer
    return *r;
}

}  // namespace

QImage newBitmap(int width, int height, QImage::Format format) {
    if (width <= 0 || height <= 0 || format == QImage::Format_Invalid) return {};
    const int depth = QImage(1, 1, format).depth();
    const qsizetype line = (qsizetype(width) * depth + 31) / 32 * 4;
    const size_t bytes = size_t(line) * size_t(height);
    if (bytes < kMappedFrom || line > std::numeric_limits<int>::max()) return QImage(width, height, format);
    uchar* data;
    try {
        data = allocateBlock(bytes);
    } catch (const std::bad_alloc&) {
        return {};
    }
    QImage image(
        data, width, height, line, format,
        [](void* d) { freeBlock(static_cast<uchar*>(d), kMappedFrom); },  // a size from kMappedFrom on: mapped
        data);
    if (image.isNull()) freeBlock(data, kMappedFrom);
    return image;
}

cv::Mat newPixels(int rows, int cols) {
    cv::Mat m;
    m.allocator = &recycler();
    m.create(rows, cols, CV_32FC4);
    return m;
}

RenderScope::RenderScope() { recycler().beginRender(); }
RenderScope::~RenderScope() { recycler().endRender(); }

size_t keptPixelBytes() { return recycler().kept(); }

}  // namespace platform::filters
