// Another program's ordinary window in one colour (or, for RRGGBB "pattern", showing
// known_pattern.h), placed where asked and titled, for tests that pick or snap to windows
// under a window manager or read its pixels back.
//   known_window X Y WIDTH HEIGHT RRGGBB|pattern TITLE [UTF8_TITLE]
// TITLE is its WM_NAME; UTF8_TITLE, when given, its _NET_WM_NAME. Runs until killed.
#include "known_pattern.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 7 && argc != 8)
        return 2;
    const auto number = [&](int i) { return std::atoi(argv[i]); };
    const bool pattern = std::strcmp(argv[5], "pattern") == 0;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const auto width = static_cast<std::uint16_t>(number(3));
    const auto height = static_cast<std::uint16_t>(number(4));
    // The server paints the background itself: the window never waits on this program.
    std::uint32_t values[] = {
        pattern ? 0 : static_cast<std::uint32_t>(std::stoul(argv[5], nullptr, 16))};
    if (pattern) {
        const xcb_pixmap_t pixmap = xcb_generate_id(connection);
        xcb_create_pixmap(connection, screen->root_depth, pixmap, screen->root, width, height);
        const xcb_gcontext_t gc = xcb_generate_id(connection);
        xcb_create_gc(connection, gc, pixmap, 0, nullptr);
        // In bands that stay well inside the largest request.
        constexpr int BAND = 32;
        std::vector<std::uint32_t> rows(std::size_t(width) * BAND);
        for (int top = 0; top < height; top += BAND) {
            const int band = std::min(BAND, height - top);
            for (int y = 0; y < band; ++y)
                for (int x = 0; x < width; ++x)
                    rows[std::size_t(y) * width + x] =
                        glimbrel::test::known_pattern_pixel(x, top + y);
            xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width,
                          static_cast<std::uint16_t>(band), 0, static_cast<std::int16_t>(top), 0,
                          screen->root_depth, std::uint32_t(band) * width * 4,
                          reinterpret_cast<const std::uint8_t*>(rows.data()));
        }
        values[0] = pixmap;
    }
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root,
                      static_cast<std::int16_t>(number(1)), static_cast<std::int16_t>(number(2)),
                      width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      pattern ? XCB_CW_BACK_PIXMAP : XCB_CW_BACK_PIXEL, values);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, std::strlen(argv[6]), argv[6]);
    if (argc == 8) {
        const auto atom = [&](const char* name) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
            const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
            return found;
        };
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"),
                            atom("UTF8_STRING"), 8, std::strlen(argv[7]), argv[7]);
    }
    // Placed where the user asked, so the window manager keeps the position.
    // WM_NORMAL_HINTS: flags USPosition | USSize, then x, y, width, height; the rest unset.
    std::uint32_t hints[18] = {1 | 2};
    for (int i = 1; i <= 4; ++i)
        hints[i] = static_cast<std::uint32_t>(number(i));
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection))
        std::free(event);
    return 0;
}
