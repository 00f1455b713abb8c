#pragma once
// A number as the fields beside the sliders show it ("%.0f", "%.01f").

#include <cstdio>
#include <string>

namespace platform {

inline std::string formattedNumber(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace platform
