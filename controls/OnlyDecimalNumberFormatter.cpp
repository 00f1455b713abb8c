#include "controls/OnlyDecimalNumberFormatter.h"

#include <algorithm>
#include <cctype>

namespace controls {
namespace {

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Whether the text is a decimal number or the beginning of one.
bool isDecimalOrItsBeginning(const std::string& s) {
    size_t i = 0, n = s.size();
    auto digits = [&] {
        size_t start = i;
        while (i < n && isDigit(s[i])) ++i;
        return i - start;
    };
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mantissa = digits();
    if (i < n && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (i == n) return true;  // "", "-", ".", "-." still lead somewhere
    if (mantissa == 0 || (s[i] != 'e' && s[i] != 'E')) return false;
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    digits();
    return i == n;
}

}  // namespace

bool OnlyDecimalNumberFormatter::isPartialStringValid(const std::string& partialString) const {
    if (partialString.empty()) return true;
    return partialString.size() <= size_t(maximumLength_) && isDecimalOrItsBeginning(partialString);
}

bool OnlyIntegerValueFormatter::isPartialStringValid(const std::string& partialString) const {
    const std::string& s = partialString;
    if (s.empty()) return true;
    if (s.size() > size_t(maximumLength_)) return false;
    if (s == "-") return true;  // a minus sign typed first
    // One integer with nothing left over, as a scan reads it: a sign, then digits.
    const bool negative = s[0] == '-';
    size_t i = negative || s[0] == '+' ? 1 : 0;
    if (i == s.size()) return false;
    constexpr int64_t kBeyondEveryLimit = int64_t(1) << 40;
    int64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i])) return false;
        magnitude = std::min(magnitude * 10 + (s[i] - '0'), kBeyondEveryLimit);
    }
    return (negative ? -magnitude : magnitude) <= maximumValue_;
}

}  // namespace controls
