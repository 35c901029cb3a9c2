// Another program on the display that is slow to draw: a window in one colour, without a
// background the server could paint, drawn only some time after each exposure, as a busy
// program below the capturing one would.
//   slow_window X Y WIDTH HEIGHT RRGGBB DELAY_MS
// Runs until killed.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 7)
        return 2;
    const auto number = [&](int i) { return std::atoi(argv[i]); };
    const auto colour = static_cast<std::uint32_t>(std::stoul(argv[5], nullptr, 16));
    const auto delay = std::chrono::milliseconds(number(6));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    // Placed as asked, without a window manager's say, and never cleared by the server.
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root,
                      static_cast<std::int16_t>(number(1)), static_cast<std::int16_t>(number(2)),
                      static_cast<std::uint16_t>(number(3)), static_cast<std::uint16_t>(number(4)),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, XCB_GC_FOREGROUND, &colour);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_EXPOSE) {
            std::this_thread::sleep_for(delay);
            // Whatever more exposures came meanwhile, one fill covers them.
            const xcb_rectangle_t all = {0, 0, static_cast<std::uint16_t>(number(3)),
                                         static_cast<std::uint16_t>(number(4))};
            xcb_poly_fill_rectangle(connection, window, gc, 1, &all);
            xcb_flush(connection);
        }
        std::free(event);
    }
    return 0;
}
