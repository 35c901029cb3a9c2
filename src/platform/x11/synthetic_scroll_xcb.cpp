/*
 * Fakes wheel turns at a point of the root window through the XTEST extension. The pointer is
 * moved first because the server delivers faked button events to wherever the pointer is; it stays
 * there afterwards.
 */
#include "platform/x11/xcb_parts.h"

#include <xcb/xtest.h>

namespace glimbrel::platform::x11 {

bool xtest_available(xcb_connection_t* connection) {
    const auto* ext = xcb_get_extension_data(connection, &xcb_test_id);
    return ext && ext->present;
}

bool scroll_down(xcb_connection_t* connection, PixelPoint at, int notches) {
    if (!xtest_available(connection))
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Button 5 is the wheel turned towards the user, one notch per press.
    constexpr std::uint8_t WHEEL_DOWN = 5;
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                        static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y), 0);
    for (int i = 0; i < notches; ++i) {
        xcb_test_fake_input(connection, XCB_BUTTON_PRESS, WHEEL_DOWN, XCB_CURRENT_TIME, XCB_NONE, 0,
                            0, 0);
        xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, WHEEL_DOWN, XCB_CURRENT_TIME, XCB_NONE,
                            0, 0, 0);
    }
    // A positive result tells that the queued requests went out, not that the server has carried
    // them out.
    return xcb_flush(connection) > 0;
}

} // namespace glimbrel::platform::x11
