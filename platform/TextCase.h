#pragma once
// ASCII case folding of names and extensions ("JPG" and "jpg" alike).

#include <algorithm>
#include <cctype>
#include <string>

namespace platform {

inline std::string lowercase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

}  // namespace platform
