#pragma once
// Window classes that interface files may name: two borderless rounded
// windows and the nag window, which is titled on older systems and
// borderless from minor version 10 on.

#include <string>

#include "platform/ui/Window.h"

namespace controls {

// Borderless, see-through, its content rounded by 20 points.
class ELGRoundWindow : public platform::ui::Window {
public:
    explicit ELGRoundWindow(const platform::Rect& contentRect = {});
};

// Borderless, see-through, moved by its background, with a shadow; its
// content rounded by 10 points.
class RoundedWindow : public platform::ui::Window {
public:
    explicit RoundedWindow(const platform::Rect& contentRect = {});
};

// Titled, then borderless when the system's minor version is above 9; not
// opaque and without a shadow.
class CustomWindowNag : public platform::ui::Window {
public:
    explicit CustomWindowNag(const platform::Rect& contentRect = {},
                             const std::string& systemVersion = currentSystemVersion());

    // "10.10" is above 9 whatever its spelling: the parts compare as numbers.
    // A version without a readable minor part is not.
    static bool isMinorVersionAboveNine(const std::string& version);
    static std::string currentSystemVersion();
    bool canBecomeKeyWindow() const { return true; }
};

}  // namespace controls
