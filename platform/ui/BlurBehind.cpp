/*
 * Asks an X11 window manager to blur what lies behind a window, and finds out whether one offers
 * to. The request is a property on the window that lists rectangles in device pixels; the offer is
 * the same property name on the root window. Without an X11 connection both answers are false.
 * Setting a region does not check for the offer first.
 */
#include "platform/ui/BlurBehind.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::ui {

namespace {

constexpr const char* kBlurRegionProperty = "_KDE_NET_WM_BLUR_BEHIND_REGION";

// While a value is set, it answers for isBlurBehindOffered() before the X server is asked; an
// empty one brings back the real check.
std::optional<bool>& offeredForTesting() {
    static std::optional<bool> offered;
    return offered;
}

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// None (0) when the name is unknown and onlyIfExists is set.
xcb_atom_t atom(xcb_connection_t* c, const char* name, bool onlyIfExists) {
    // Waits for the server's answer. xcb leaves the reply to the caller to free, and freeing a
    // null one does nothing.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, onlyIfExists, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t id = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return id;
}

}  // namespace

void setBlurBehindOfferedForTesting(std::optional<bool> offered) { offeredForTesting() = offered; }

bool isBlurBehindOffered() {
    if (offeredForTesting()) return *offeredForTesting();
    xcb_connection_t* c = connection();
    if (!c) return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem) return false;
    const xcb_window_t root = screens.data->root;
    // A compositing manager holds _NET_WM_CM_S0 (of the first screen).
    const xcb_atom_t manager = atom(c, "_NET_WM_CM_S0", false);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, manager), nullptr);
    const bool compositing = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    if (!compositing) return false;
    // If nobody has made this name known to the server, no window can carry the property, and the
    // list need not be fetched.
    const xcb_atom_t blur = atom(c, kBlurRegionProperty, true);
    if (blur == XCB_ATOM_NONE) return false;
    xcb_list_properties_reply_t* list = xcb_list_properties_reply(c, xcb_list_properties(c, root), nullptr);
    bool announced = false;
    if (list) {
        const xcb_atom_t* names = xcb_list_properties_atoms(list);
        for (int i = 0, n = xcb_list_properties_atoms_length(list); i < n && !announced; ++i)
            announced = names[i] == blur;
    }
    std::free(list);
    return announced;
}

bool setBlurBehindRegion(QWidget& window, const std::vector<QRect>& rects) {
    xcb_connection_t* c = connection();
    // Does not create a native window: the id is 0 until there is one, and the call then answers
    // false.
    const WId id = window.internalWinId();
    if (!c || !id) return false;
    const xcb_atom_t property = atom(c, kBlurRegionProperty, false);
    if (property == XCB_ATOM_NONE) return false;
    if (rects.empty()) {
        xcb_delete_property(c, xcb_window_t(id), property);
    } else {
        const double ratio = window.devicePixelRatioF();
        std::vector<uint32_t> values;
        values.reserve(rects.size() * 4);
        for (const QRect& r : rects) {
            // Edges are rounded, not sizes, so that neighbours still meet. At ratio 1.5, x 1 and
            // width 1 become 2 and 3 - 2 = 1, and a neighbour at x 2 starts at 3.
            const long x = std::lround(r.x() * ratio), y = std::lround(r.y() * ratio);
            values.push_back(uint32_t(x));
            values.push_back(uint32_t(y));
            values.push_back(uint32_t(std::lround((r.x() + r.width()) * ratio) - x));
            values.push_back(uint32_t(std::lround((r.y() + r.height()) * ratio) - y));
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(id), property, XCB_ATOM_CARDINAL, 32,
                            uint32_t(values.size()), values.data());
    }
    // xcb buffers requests; this sends them without waiting, so true means sent and not that a
    // blur is shown.
    xcb_flush(c);
    return true;
}

}  // namespace platform::ui
