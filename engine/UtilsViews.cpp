#include <QPointer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "engine/ProgressHud.h"
#include "engine/Utils.h"
#include "platform/TemporaryDirectory.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace engine {

namespace fs = std::filesystem;
using platform::ui::View;

bool Utils::deleteFileAtPath(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // A link is removed itself, never followed; a folder is not a file.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status) || fs::is_directory(status)) return false;
    return fs::remove(path, ec) && !ec;
}

bool Utils::cleanAllFilesFromTempDirectory() { return platform::emptyTemporaryDirectory(); }

namespace {

void setControlsEnabled(View* view, bool enabled) {
    if (!view) return;
    for (View* sub : view->subviews()) {
        if (auto* control = dynamic_cast<platform::ui::Control*>(sub)) control->setEnabled(enabled);
        setControlsEnabled(sub, enabled);
        sub->display();
    }
}

// The overlay shown now; cleared by Qt when its host deletes it.
QPointer<ProgressHud>& shownHud() {
    static QPointer<ProgressHud> hud;
    return hud;
}

// The shared object answers none of the overlay's notifications.
ProgressHudDelegate& silentDelegate() {
    static ProgressHudDelegate delegate;
    return delegate;
}

}  // namespace

void Utils::setSubViewsEnabledOfView(View* view) { setControlsEnabled(view, true); }

void Utils::setSubViewsDisabledOfView(View* view) { setControlsEnabled(view, false); }

void Utils::showProgressHudOnView(View* view) {
    if (!view) return;
    // A second overlay over the first would leave the first spinning for good.
    hideProgressHud();
    auto* hud = new ProgressHud(view);
    shownHud() = hud;
    view->addSubview(hud);
    hud->setDimBackground(false);
    hud->setColor(platform::Color::clear());
    hud->setDelegate(&silentDelegate());
    hud->show(true);
}

void Utils::hideProgressHud() {
    if (ProgressHud* hud = shownHud()) hud->hide(true);
    shownHud() = nullptr;
}

void Utils::hideAllProgressHudOfView(View* view) {
    if (!view) return;
    if (ProgressHud* hud = shownHud(); hud && hud->superview() == view) shownHud() = nullptr;
    ProgressHud::hideAllHUDsForView(view, true);
}

ProgressHud* Utils::progressHud() const { return shownHud(); }

bool Utils::validateEmail(const std::string& text) {
    // Case does not matter in addresses. In the tagged literal the second
    // range starts at '^' (0x5e): '[', '\' and ']' are not literal text.
    static const std::regex pattern(
        R"((?:[a-z0-9!#$%\&'*+/=?\^_`{|}~-]+(?:\.[a-z0-9!#$%\&'*+/=?\^_`{|}~-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[a-z0-9-]*[a-z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x5e-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\]))",
        std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
    // No address is longer than 254 characters, and the matcher recurses
    // per character: a long text must not reach it.
    constexpr size_t kLongestAddress = 254;
    if (text.empty() || text.size() > kLongestAddress) return false;
    return std::regex_match(text, pattern);
}

std::string Utils::getDateInFormatNEW(std::time_t date) {
    std::tm local{};
    if (!localtime_r(&date, &local)) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    return text;
}

void Utils::setWindow(platform::ui::Window* window, platform::ui::Window* parent) {
    if (!window || !parent) return;
    const platform::Rect n = window->frame(), p = parent->frame();
    window->setFrame({p.x() + (p.width() - n.width()) * 0.5, p.y() + (p.height() - n.height()) * 0.5, n.width(),
                      n.height()},
                     true);
    window->orderFront();
}

namespace {

// Length of the well-formed UTF-8 sequence at text[i], 0 when there is none
// (a stray continuation byte, a cut-off or overlong sequence, a surrogate or
// a code point past U+10FFFF).
size_t utf8SequenceAt(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return k < text.size() ? (unsigned char)text[k] : 0u; };
    const unsigned lead = byte(i);
    const auto tail = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) { return byte(k) >= lo && byte(k) <= hi; };
    if (lead >= 0xC2 && lead <= 0xDF) return tail(i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80, hi = lead == 0xED ? 0x9F : 0xBF;
        return tail(i + 1, lo, hi) && tail(i + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned lo = lead == 0xF0 ? 0x90 : 0x80, hi = lead == 0xF4 ? 0x8F : 0xBF;
        return tail(i + 1, lo, hi) && tail(i + 2) && tail(i + 3) ? 4 : 0;
    }
    return 0;
}

// JSON text is UTF-8: well-formed sequences pass as they are, and every byte
// that belongs to none becomes the replacement character.
void appendQuoted(std::string& out, const std::string& text) {
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = (unsigned char)text[i];
        if (c >= 0x80) {
            const size_t n = utf8SequenceAt(text, i);
            if (n == 0) {
                out += "\\ufffd";
                continue;
            }
            out.append(text, i, n);
            i += n - 1;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

void appendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char text[32];
    // The shortest form that reads back as the same number: 3, 0.5, 1e+30.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    out += text;
}

}  // namespace

std::string Utils::getJSONFromDict(const JSONDictionary& dict) {
    std::string out = "{";
    for (size_t i = 0; i < dict.size(); ++i) {
        const auto& [key, value] = dict[i];
        appendQuoted(out, key);
        out += ':';
        if (const double* number = std::get_if<double>(&value))
            appendNumber(out, *number);
        else
            appendQuoted(out, std::get<std::string>(value));
        if (i + 1 < dict.size()) out += ',';
    }
    out += '}';
    return out;
}

}  // namespace engine
