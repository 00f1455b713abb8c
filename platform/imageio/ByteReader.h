#pragma once
// Bounds-checked big- and little-endian reads over a file's bytes: a read
// that would pass the end gives 0. Internal to the image I/O module.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace platform::imageio {

struct Bytes {
    const uint8_t* p;
    size_t n;

    bool has(size_t at, size_t len) const { return at <= n && len <= n - at; }
    bool startsWith(size_t at, std::string_view s) const {
        return has(at, s.size()) && std::memcmp(p + at, s.data(), s.size()) == 0;
    }
    uint32_t be(size_t at, int len) const {
        uint32_t v = 0;
        if (!has(at, size_t(len))) return 0;
        for (int i = 0; i < len; ++i) v = (v << 8) | p[at + size_t(i)];
        return v;
    }
    uint32_t le(size_t at, int len) const {
        uint32_t v = 0;
        if (!has(at, size_t(len))) return 0;
        for (int i = len - 1; i >= 0; --i) v = (v << 8) | p[at + size_t(i)];
        return v;
    }
};

}  // namespace platform::imageio
