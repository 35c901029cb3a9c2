#include "platform/compositor.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace glimbrel::platform {

// A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
bool compositing_active(void* native_display) {
    auto* connection = static_cast<xcb_connection_t*>(native_display);
    if (!connection)
        return false;
    // The screen the connection defaulted to, as named by DISPLAY.
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen))
        std::free(host);
    else
        screen = 0;
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    auto* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    if (!atom)
        return false;
    auto* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    std::free(atom);
    if (!owner)
        return false;
    const bool owned = owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}

} // namespace glimbrel::platform
