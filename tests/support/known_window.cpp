// Another program's ordinary window in one colour, placed where asked and titled, for tests
// that pick or snap to windows under a window manager.
//   known_window X Y WIDTH HEIGHT RRGGBB TITLE [UTF8_TITLE]
// TITLE is its WM_NAME; UTF8_TITLE, when given, its _NET_WM_NAME. Runs until killed.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 7 && argc != 8)
        return 2;
    const auto number = [&](int i) { return std::atoi(argv[i]); };
    const auto colour = static_cast<std::uint32_t>(std::stoul(argv[5], nullptr, 16));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    // The server paints the background itself: the window never waits on this program.
    const std::uint32_t values[] = {colour};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root,
                      static_cast<std::int16_t>(number(1)), static_cast<std::int16_t>(number(2)),
                      static_cast<std::uint16_t>(number(3)), static_cast<std::uint16_t>(number(4)),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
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
