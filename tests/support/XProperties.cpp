/*
 * Asks the X server directly for a window property, in two round trips: the name is turned into an
 * atom, then the atom's value is fetched.
 */
#include "tests/support/XProperties.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace testing_support {

std::optional<std::vector<uint32_t>> cardinalProperty(const QWidget& window, const std::string& name) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    // Unlike winId, this does not create a native window as a side effect.
    const WId id = window.internalWinId();
    if (!c || !id) return std::nullopt;
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t property = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    if (property == XCB_ATOM_NONE) return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(id), property, XCB_ATOM_CARDINAL, 0, 4096), nullptr);
    std::optional<std::vector<uint32_t>> values;
    // A property of another type counts as missing, while an empty one gives an empty list.
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes make 3 values.
        values.emplace(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

}  // namespace testing_support
