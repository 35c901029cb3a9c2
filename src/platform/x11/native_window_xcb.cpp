/*
 * Asks the server to translate a window's own point (0, 0) into the root window's coordinates,
 * waiting for the reply; a zero window or a failed request gives no value.
 */
#include "platform/x11/xcb_parts.h"

#include <cstdlib>

namespace glimbrel::platform::x11 {

std::optional<PixelPoint> window_origin(xcb_connection_t* connection, xcb_window_t window) {
    if (!window)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto* reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    if (!reply)
        return std::nullopt;
    const PixelPoint origin{reply->dst_x, reply->dst_y};
    std::free(reply);
    return origin;
}

} // namespace glimbrel::platform::x11
