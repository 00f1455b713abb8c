#pragma once
// Keyed archives: one value per string key, written to and read from bytes.
// The container is CBOR; a value may be absent (written as absent).

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

struct ArchiveAbsent {
    friend bool operator==(ArchiveAbsent, ArchiveAbsent) { return true; }
};
// A number keeps its value exactly (floats widen to double losslessly).
using ArchiveValue = std::variant<ArchiveAbsent, double, bool, std::string, Point, Size, Rect>;

class KeyedArchiver {
public:
    void encodeObject(const ArchiveValue& value, const std::string& key) { values_[key] = value; }
    std::vector<unsigned char> encodedData() const;

private:
    std::map<std::string, ArchiveValue> values_;
};

class KeyedUnarchiver {
public:
    // None when the bytes are not an archive.
    static std::optional<KeyedUnarchiver> fromData(const std::vector<unsigned char>& data);

    bool containsValueForKey(const std::string& key) const { return values_.count(key) != 0; }
    // Absent for a missing key as for a key written absent.
    ArchiveValue decodeObjectForKey(const std::string& key) const;

private:
    std::map<std::string, ArchiveValue> values_;
};

}  // namespace platform
