#include "controls/OnlyDecimalNumberFormatter.h"

#include <cctype>

namespace controls {
namespace {

// Reads [sign] digits [. digits] [e [sign] digits] with at least one digit
// before the exponent; true when that is the whole text.
bool isWholeDecimalNumber(const std::string& s) {
    size_t i = 0, n = s.size();
    auto digits = [&] {
        size_t start = i;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        return i - start;
    };
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mantissa = digits();
    if (i < n && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == n;
}

}  // namespace

bool OnlyDecimalNumberFormatter::isPartialStringValid(const std::string& partialString) const {
    if (partialString.empty()) return true;
    return isWholeDecimalNumber(partialString) && partialString.size() <= size_t(maximumLength_);
}

}  // namespace controls
