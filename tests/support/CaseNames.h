#pragma once
// Table-driven tests print their cases by name. A case record with a `name`
// field prints as that name in test listings and failure messages, instead
// of GoogleTest's dump of its bytes; a test file brings the printer in with
// `using testing_support::PrintTo;` in the namespace of its case records
// (argument-dependent lookup finds it there).

#include <ostream>
#include <string_view>

namespace testing_support {

template <typename Case>
concept NamedCase = requires(const Case& c) { std::string_view(c.name); };

template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* os) {
    *os << std::string_view(c.name);
}

}  // namespace testing_support
