#include "platform/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
}

unsigned char* mapHugePages(size_t bytes, size_t headroom, MappedPages& pages) {
    if (headroom > kHugePage) throw std::bad_alloc();
    // One huge page more than needed, so the memory can start on a boundary
    // with the headroom just before it.
    const size_t length = (bytes + headroom + 2 * kHugePage - 1) / kHugePage * kHugePage;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    madvise(base, length, MADV_HUGEPAGE);
    pages = {base, length};
    const auto start = reinterpret_cast<uintptr_t>(base);
    return reinterpret_cast<unsigned char*>((start + headroom + kHugePage - 1) / kHugePage * kHugePage);
}

void unmapPages(const MappedPages& pages) {
    if (pages.base) munmap(pages.base, pages.length);
}

}  // namespace platform
