/*
 * Sets up three kinds of window: two share a helper that makes them clear and rounds their
 * content, and the third picks its frame from the system version. The version is parsed before the
 * base window is built, because the style mask is a constructor argument.
 */
#include "controls/WindowClasses.h"

#include <QSysInfo>

#include <cctype>

namespace controls {

using namespace platform;
using namespace platform::ui;

namespace {

void roundContent(Window& window, double radius) {
    window.setOpaque(false);
    window.setBackgroundColor(Color::clear());
    // A window without a content view keeps its square corners.
    if (View* content = window.contentView()) content->setCornerRadius(radius);
}

}  // namespace

ELGRoundWindow::ELGRoundWindow(const Rect& contentRect) : Window(contentRect, BorderlessWindowMask) {
    roundContent(*this, 20);
}

RoundedWindow::RoundedWindow(const Rect& contentRect) : Window(contentRect, BorderlessWindowMask) {
    roundContent(*this, 10);
    setMovableByWindowBackground(true);
    setHasShadow(true);
}

bool CustomWindowNag::isMinorVersionAboveNine(const std::string& version) {
    size_t dot = version.find('.');
    if (dot == std::string::npos) return false;
    size_t i = dot + 1;
    long minor = 0;
    size_t digits = 0;
    // Capping at 1000000 after each digit keeps a long run of digits from overflowing. "10.15.7"
    // stops at the second dot with minor 15, while "10." has no digits and gives false.
    for (; i < version.size() && std::isdigit(static_cast<unsigned char>(version[i])); ++i, ++digits)
        minor = std::min(minor * 10 + (version[i] - '0'), 1000000L);
    return digits > 0 && minor > 9;
}

std::string CustomWindowNag::currentSystemVersion() { return QSysInfo::productVersion().toStdString(); }

CustomWindowNag::CustomWindowNag(const Rect& contentRect, const std::string& systemVersion)
    : Window(contentRect, isMinorVersionAboveNine(systemVersion) ? BorderlessWindowMask : TitledWindowMask) {
    setOpaque(false);
    setHasShadow(false);
}

}  // namespace controls
