// A text field read as an integer: the whole part of its number, and past
// int's range the nearest end of it, however the number is written.

#include <gtest/gtest.h>

#include <limits>

#include "platform/ui/TextField.h"
#include "tests/support/CaseNames.h"

namespace {

using platform::ui::TextField;

struct Integer {
    const char* name;
    const char* text;
    int value;
};
using testing_support::PrintTo;

constexpr int kMost = std::numeric_limits<int>::max(), kLeast = std::numeric_limits<int>::min();

const Integer kIntegers[] = {
    {"AFraction", "12.9", 12},
    {"AFractionBelowZero", "-12.9", -12},
    {"ElevenDigits", "99999999999", kMost},
    {"ElevenDigitsBelowZero", "-99999999999", kLeast},
    {"AnExponent", "1e12", kMost},
    {"AnExponentBelowZero", "-1e12", kLeast},
    {"PastEveryDouble", "1e999", kMost},
    {"TheLargestInt", "2147483647", kMost},
    {"NoNumber", "abc", 0},
    {"NotANumber", "nan", 0},
};

class TextFieldInteger : public ::testing::TestWithParam<Integer> {};

}  // namespace

TEST_P(TextFieldInteger, IsTheWholePartOrTheNearestEndOfIntsRange) {
    TextField field;
    field.setStringValue(GetParam().text);
    EXPECT_EQ(field.intValue(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, TextFieldInteger, ::testing::ValuesIn(kIntegers),
                         [](const auto& info) { return std::string(info.param.name); });
