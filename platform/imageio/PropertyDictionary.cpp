/*
 * Keeps keyed values in insertion order and finds them by linear search. The typed getters go
 * through find() and treat a missing key and a value of another kind alike, returning nothing.
 * set() and dictionaryForWriting() search before they append, which keeps keys unique.
 * description() turns a value into text, recursing through arrays.
 */
#include "platform/imageio/PropertyDictionary.h"

#include <cstdio>

namespace platform::imageio {

const PropertyValue* PropertyDictionary::find(const std::string& key) const {
    for (const Entry& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

void PropertyDictionary::set(const std::string& key, PropertyValue value) {
    for (Entry& e : entries_)
        if (e.first == key) {
            // The entry keeps its place in the order, and a pointer from an earlier find() now
            // sees the new value.
            e.second = std::move(value);
            return;
        }
    entries_.emplace_back(key, std::move(value));
}

std::optional<double> PropertyDictionary::number(const std::string& key) const {
    const PropertyValue* v = find(key);
    if (!v || !v->isNumber()) return std::nullopt;
    return v->number();
}

std::optional<std::string> PropertyDictionary::string(const std::string& key) const {
    const PropertyValue* v = find(key);
    if (!v || !v->isString()) return std::nullopt;
    return v->string();
}

const PropertyDictionary* PropertyDictionary::dictionary(const std::string& key) const {
    const PropertyValue* v = find(key);
    return v && v->isDictionary() ? &v->dictionary() : nullptr;
}

PropertyDictionary& PropertyDictionary::dictionaryForWriting(const std::string& key) {
    for (Entry& e : entries_)
        if (e.first == key) {
            // A value of another kind is lost here, replaced by an empty dictionary, so the
            // returned reference can be filled either way.
            if (!e.second.isDictionary()) e.second = PropertyDictionary();
            return e.second.dictionary();
        }
    entries_.emplace_back(key, PropertyDictionary());
    return entries_.back().second.dictionary();
}

// Order counts: the same keys and values added in a different order compare unequal.
bool operator==(const PropertyDictionary& a, const PropertyDictionary& b) { return a.entries_ == b.entries_; }

std::string PropertyValue::description() const {
    if (isNumber()) {
        char buf[32];
        // Fifteen significant digits hide binary rounding: 0.1 prints as 0.1, and 3.0 as 3.
        std::snprintf(buf, sizeof buf, "%.15g", number());
        return buf;
    }
    if (isString()) return string();
    if (isArray()) {
        std::string out = "(";
        for (size_t i = 0; i < array().size(); ++i) {
            if (i) out += ", ";
            out += array()[i].description();
        }
        return out + ")";
    }
    if (isDictionary()) return std::to_string(dictionary().size()) + " entries";
    if (isData()) return std::to_string(data().bytes.size()) + " bytes";
    return "(null)";
}

}  // namespace platform::imageio
