#pragma once
// The named filters: each one's input keys with their defaults (none for
// images) and how its output is built from a configured filter.

#include <functional>
#include <string>
#include <vector>

#include "platform/filters/Filter.h"

namespace platform::filters {

struct FilterInput {
    std::string key;
    FilterValue defaultValue;
};

struct FilterDescription {
    std::string name;
    std::vector<FilterInput> inputs;
    std::function<FilterImageRef(const Filter&)> output;
};

// None for an unknown name.
const FilterDescription* findFilterDescription(const std::string& name);
const std::vector<FilterDescription>& filterDescriptions();

}  // namespace platform::filters
