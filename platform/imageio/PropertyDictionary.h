#pragma once
// Image properties as a nested, ordered dictionary of values: numbers,
// texts, arrays, dictionaries and raw data. The properties of an image read
// from a file have top-level keys ("PixelWidth", "PixelHeight", "Depth",
// "ColorModel", "HasAlpha", "DPIWidth", "DPIHeight", "Orientation",
// "ProfileName") and sub-dictionaries ("{TIFF}", "{Exif}", "{GPS}",
// "{IPTC}", "{ExifAux}"); see ImageSource.h for where each comes from.
//
// Keys keep the order they were set in; setting an existing key replaces
// its value in place. Copies are deep.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform::imageio {

class PropertyValue;

class PropertyDictionary {
public:
    using Entry = std::pair<std::string, PropertyValue>;

    using const_iterator = std::vector<Entry>::const_iterator;

    bool empty() const;
    size_t size() const;
    const_iterator begin() const;
    const_iterator end() const;

    // The value under the key, or null.
    const PropertyValue* find(const std::string& key) const;
    bool contains(const std::string& key) const { return find(key) != nullptr; }
    void set(const std::string& key, PropertyValue value);

    // Typed look-ups: none when the key is missing or holds another kind.
    std::optional<double> number(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;
    const PropertyDictionary* dictionary(const std::string& key) const;
    // The sub-dictionary under the key, made (empty) when missing or of
    // another kind.
    PropertyDictionary& dictionaryForWriting(const std::string& key);

    friend bool operator==(const PropertyDictionary&, const PropertyDictionary&);

private:
    std::vector<Entry> entries_;
};

// Raw bytes (undefined EXIF values, an ICC profile, an XMP packet).
struct PropertyData {
    std::vector<uint8_t> bytes;
    friend bool operator==(const PropertyData&, const PropertyData&) = default;
};

class PropertyValue {
public:
    using Array = std::vector<PropertyValue>;

    // A default value is none: it stands for an absent one in records that
    // keep "whatever the dictionary holds".
    PropertyValue() = default;
    PropertyValue(double number) : value_(number) {}
    PropertyValue(int number) : value_(double(number)) {}
    PropertyValue(int64_t number) : value_(double(number)) {}
    PropertyValue(std::string text) : value_(std::move(text)) {}
    PropertyValue(const char* text) : value_(std::string(text)) {}
    PropertyValue(Array array) : value_(std::move(array)) {}
    PropertyValue(PropertyDictionary dictionary) : value_(std::move(dictionary)) {}
    PropertyValue(PropertyData data) : value_(std::move(data)) {}

    bool isNone() const { return std::holds_alternative<std::monostate>(value_); }
    bool isNumber() const { return std::holds_alternative<double>(value_); }
    bool isString() const { return std::holds_alternative<std::string>(value_); }
    bool isArray() const { return std::holds_alternative<Array>(value_); }
    bool isDictionary() const { return std::holds_alternative<PropertyDictionary>(value_); }
    bool isData() const { return std::holds_alternative<PropertyData>(value_); }

    // Each accessor is valid only for its kind (checked with is...()).
    double number() const { return std::get<double>(value_); }
    const std::string& string() const { return std::get<std::string>(value_); }
    const Array& array() const { return std::get<Array>(value_); }
    const PropertyDictionary& dictionary() const { return std::get<PropertyDictionary>(value_); }
    PropertyDictionary& dictionary() { return std::get<PropertyDictionary>(value_); }
    const PropertyData& data() const { return std::get<PropertyData>(value_); }

    // The value as a text: a number in its shortest form ("4000", "2.8"),
    // a text as it is, an array's elements joined by ", " in parentheses,
    // "(null)" for none; dictionaries and data give a short summary.
    std::string description() const;

    friend bool operator==(const PropertyValue&, const PropertyValue&) = default;

private:
    std::variant<std::monostate, double, std::string, Array, PropertyDictionary, PropertyData> value_;
};

// Defined here, where PropertyValue is complete.
inline bool PropertyDictionary::empty() const { return entries_.empty(); }
inline size_t PropertyDictionary::size() const { return entries_.size(); }
inline PropertyDictionary::const_iterator PropertyDictionary::begin() const { return entries_.begin(); }
inline PropertyDictionary::const_iterator PropertyDictionary::end() const { return entries_.end(); }

}  // namespace platform::imageio
