#pragma once
// Filters by name with keyed inputs, in the manner of the platform's filter
// framework: make one with filterWithName("CIGaussianBlur"), set its inputs
// by key ("inputImage", "inputRadius", ...), read outputImage(). An input
// that was never set reads as the filter's default; setDefaults() forgets
// every value but the images. The output is a lazily evaluated filter image.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/filters/FilterImage.h"

namespace platform::filters {

inline constexpr const char* kCIInputImageKey = "inputImage";
inline constexpr const char* kCIInputBackgroundImageKey = "inputBackgroundImage";
inline constexpr const char* kCIInputTargetImageKey = "inputTargetImage";
inline constexpr const char* kCIInputMaskImageKey = "inputMaskImage";

// A vector of numbers (a position, a neutral (temperature, tint), ...);
// components past its count read as 0.
struct Vector {
    std::vector<double> values;

    Vector() = default;
    Vector(std::initializer_list<double> v) : values(v) {}
    explicit Vector(Point p) : values{p.x, p.y} {}
    double operator[](size_t i) const { return i < values.size() ? values[i] : 0.0; }
    size_t count() const { return values.size(); }
    friend bool operator==(const Vector&, const Vector&) = default;
};

// Float data handed over without a copy (a colour cube).
using FilterData = std::shared_ptr<const std::vector<float>>;

// No value (std::monostate), a number, a vector, a colour, an image, a
// transform or data.
using FilterValue = std::variant<std::monostate, double, Vector, Color, FilterImageRef, AffineTransform, FilterData>;

struct FilterDescription;
class Filter;
using FilterRef = std::shared_ptr<Filter>;

class Filter {
public:
    // None for an unknown name.
    static FilterRef filterWithName(const std::string& name);

    const std::string& name() const;
    // The input keys in the filter's attribute order.
    std::vector<std::string> inputKeys() const;
    bool hasInputKey(const std::string& key) const;

    void setDefaults();
    // Ignored (false) for a key the filter does not have. A value of
    // another kind than the key's default reads as that default.
    bool setValue(const FilterValue& value, const std::string& key);
    bool setValue(double number, const std::string& key) { return setValue(FilterValue(number), key); }
    // The value set, else the default; none for an unknown key.
    FilterValue valueForKey(const std::string& key) const;

    // Typed reads for the kernels.
    double numberForKey(const std::string& key) const;
    Vector vectorForKey(const std::string& key) const;
    Color colorForKey(const std::string& key) const;
    FilterImageRef imageForKey(const std::string& key) const;
    AffineTransform transformForKey(const std::string& key) const;
    FilterData dataForKey(const std::string& key) const;

    // None when a required input image is missing or an input is unusable.
    FilterImageRef outputImage() const;

    explicit Filter(const FilterDescription& description);

private:
    template <class T>
    T read(const std::string& key) const;

    const FilterDescription* description_;
    std::vector<FilterValue> values_;  // one per input key; monostate = not set
};

}  // namespace platform::filters
