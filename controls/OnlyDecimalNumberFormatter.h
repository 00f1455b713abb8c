#pragma once
// Lets only a decimal number be typed: the text must read whole as one
// number (sign, digits, a decimal point, an exponent), or be empty, and be
// no longer than maximumLength.

#include <cstdint>
#include <limits>

#include "platform/ui/Formatter.h"

namespace controls {

class OnlyDecimalNumberFormatter : public platform::ui::Formatter {
public:
    int32_t maximumLength() const { return maximumLength_; }
    void setMaximumLength(int32_t length) { maximumLength_ = length; }

    bool isPartialStringValid(const std::string& partialString) const override;

private:
    int32_t maximumLength_ = std::numeric_limits<int32_t>::max();
};

}  // namespace controls
