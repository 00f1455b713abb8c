#pragma once
// One stage of a filter chain: the filter's name, whether it is reset to
// its defaults, and the keyed values set on it. Chains list their stages
// for a settings snapshot, then run them.

#include <string>
#include <utility>
#include <vector>

#include "platform/filters/Filter.h"

namespace engine {

struct FilterStage {
    std::string name;
    bool setDefaults = true;
    std::vector<std::pair<std::string, platform::filters::FilterValue>> values;
    // Reads the chain's source instead of the latest stage's output.
    bool readsSource = false;

    friend bool operator==(const FilterStage&, const FilterStage&) = default;
};

}  // namespace engine
