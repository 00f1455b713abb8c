#pragma once
// One RGBA pixel of the working space as a 4-lane vector (the compilers'
// vector extension): per-pixel kernels handle all four channels in one
// instruction, with branch-free clamps, on any target.

#include <algorithm>
#include <cstring>

// The hottest loops get a second copy built for AVX2 (x86-64-v3), picked
// when the program loads on a CPU that has it; the plain x86-64 build stays
// for every other CPU. Not under the thread sanitizer: the loader runs the
// copy-picking resolvers before the sanitizer's runtime is up, and its
// instrumented resolvers crash there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define FILTER_KERNEL_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define FILTER_KERNEL_CLONES
#endif

namespace platform::filters {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));

inline Float4 load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// Lanes limited to [lo, hi]; NaN becomes lo.
inline Float4 clamp4(Float4 v, float lo, float hi) {
    v = v > lo ? v : lo;
    return v < hi ? v : hi;
}

// v limited to [lo, hi]; NaN becomes lo (std::clamp passes it through,
// and a NaN turned into an index reads far outside any table).
inline float clamp1(float v, float lo, float hi) { return std::min(hi, std::max(lo, v)); }

inline Int4 toInt4(Float4 v) { return __builtin_convertvector(v, Int4); }

}  // namespace platform::filters
