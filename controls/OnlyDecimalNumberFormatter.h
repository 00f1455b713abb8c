#pragma once
// The formatters of the number fields. Each answers, at every keystroke,
// whether the text may stand: one that is, or can still become, a number
// of its kind, with nothing else in it (no blanks), no longer than
// maximumLength.
//
// Decimal: [sign] digits [. digits] [e [sign] digits], where the beginnings
// of such a number ("-", ".", "-.", "2e", "2e-") are accepted as partial
// entries. Integer: [+ or -] digits, no larger than maximumValue, with a
// lone "-" as the partial entry.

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

class OnlyIntegerValueFormatter : public platform::ui::Formatter {
public:
    int32_t maximumLength() const { return maximumLength_; }
    void setMaximumLength(int32_t length) { maximumLength_ = length; }
    int32_t maximumValue() const { return maximumValue_; }
    void setMaximumValue(int32_t value) { maximumValue_ = value; }

    bool isPartialStringValid(const std::string& partialString) const override;

private:
    int32_t maximumLength_ = std::numeric_limits<int32_t>::max();
    int32_t maximumValue_ = std::numeric_limits<int32_t>::max();
};

}  // namespace controls
