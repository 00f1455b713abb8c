#pragma once
// Reading a window's properties back from the X server it lives on.

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace testing_support {

// The 32-bit values of the property on the widget's X window; none when the
// property is not set, the widget has no X window or there is no X server.
std::optional<std::vector<uint32_t>> cardinalProperty(const QWidget& window, const std::string& name);

}  // namespace testing_support
