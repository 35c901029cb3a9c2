#include "platform/native_window.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace glimbrel::platform {

std::optional<PixelPoint> native_window_origin(void* native_display, std::uintptr_t window) {
    auto* connection = static_cast<xcb_connection_t*>(native_display);
    if (!connection || !window)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto* reply = xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window), root, 0, 0),
        nullptr);
    if (!reply)
        return std::nullopt;
    const PixelPoint origin{reply->dst_x, reply->dst_y};
    std::free(reply);
    return origin;
}

} // namespace glimbrel::platform
