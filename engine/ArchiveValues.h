#pragma once
// Conversions between record values and keyed-archive values.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/BoxedNumber.h"
#include "platform/KeyedArchive.h"

namespace engine::archive {

inline platform::ArchiveValue value(const BoxedFloat& f) {
    if (f.isAbsent()) return platform::ArchiveAbsent{};
    return double(f.floatValue());
}
inline platform::ArchiveValue value(const BoxedBool& b) {
    if (b.isAbsent()) return platform::ArchiveAbsent{};
    return b.boolValue();
}
inline platform::ArchiveValue value(const std::optional<std::string>& s) {
    if (!s) return platform::ArchiveAbsent{};
    return *s;
}

// A number read back; none when the key holds no number (or a boolean, which
// a number object may carry).
inline std::optional<double> number(const platform::ArchiveValue& v) {
    if (auto d = std::get_if<double>(&v)) return *d;
    if (auto b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
    return std::nullopt;
}
// An index stored as a float number, truncated toward zero on the way back;
// 0 (the first entry) when the key holds no number or one that no index can
// be (NaN, infinite, beyond 32 bits), as a damaged archive may.
inline int32_t index(const platform::ArchiveValue& v) {
    const float f = float(number(v).value_or(0));
    if (!std::isfinite(f) || f <= -2147483648.0f || f >= 2147483648.0f) return 0;
    return int32_t(f);
}
inline BoxedFloat boxedFloat(const platform::ArchiveValue& v) {
    auto n = number(v);
    return n ? BoxedFloat(float(*n)) : BoxedFloat::absent();
}
inline BoxedBool boxedBool(const platform::ArchiveValue& v) {
    auto n = number(v);
    return n ? BoxedBool(*n != 0) : BoxedBool::absent();
}
inline std::optional<std::string> string(const platform::ArchiveValue& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return std::nullopt;
}

}  // namespace engine::archive
