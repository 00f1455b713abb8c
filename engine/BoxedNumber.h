#pragma once
// Number objects that may be absent. Readers take floatValue()/boolValue(),
// and an absent number reads as 0 (NO).

#include <optional>

namespace engine {

class BoxedFloat {
public:
    BoxedFloat() = default;  // absent
    BoxedFloat(float v) : value_(v) {}
    static BoxedFloat absent() { return {}; }

    bool isAbsent() const { return !value_; }
    float floatValue() const { return value_.value_or(0.0f); }
    const std::optional<float>& value() const { return value_; }
    friend bool operator==(const BoxedFloat&, const BoxedFloat&) = default;

private:
    std::optional<float> value_;
};

class BoxedBool {
public:
    BoxedBool() = default;  // absent
    BoxedBool(bool v) : value_(v) {}
    static BoxedBool absent() { return {}; }

    bool isAbsent() const { return !value_; }
    bool boolValue() const { return value_.value_or(false); }
    const std::optional<bool>& value() const { return value_; }
    friend bool operator==(const BoxedBool&, const BoxedBool&) = default;

private:
    std::optional<bool> value_;
};

}  // namespace engine
