// Keys and clicks through XTest, as a keyboard and a mouse send them: a helper program would
// add its start, and the gaps it leaves between a chord's keys, to any clock that times them.
#pragma once

#include <QPoint>

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace bench {

class FakeInput {
  public:
    FakeInput() : c_(xcb_connect(nullptr, nullptr)), symbols_(xcb_key_symbols_alloc(c_)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~FakeInput() {
        xcb_key_symbols_free(symbols_);
        xcb_disconnect(c_);
    }
    // Presses `held` in turn, then lets go of them in reverse.
    void keys(std::initializer_list<xcb_keysym_t> held) {
        std::vector<xcb_keycode_t> codes;
        for (const xcb_keysym_t symbol : held) {
            xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols_, symbol);
            codes.push_back(found ? *found : 0);
            std::free(found);
        }
        for (const xcb_keycode_t code : codes)
            send(XCB_KEY_PRESS, code);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            send(XCB_KEY_RELEASE, *it);
        xcb_flush(c_);
    }
    void click(QPoint at) {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, std::int16_t(at.x()),
                            std::int16_t(at.y()), 0);
        send(XCB_BUTTON_PRESS, 1);
        send(XCB_BUTTON_RELEASE, 1);
        xcb_flush(c_);
    }

  private:
    void send(std::uint8_t type, std::uint8_t detail) {
        xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, root_, 0, 0, 0);
    }
    xcb_connection_t* c_;
    xcb_key_symbols_t* symbols_;
    xcb_window_t root_ = 0;
};

// One connection for the whole run: call it once before any clock starts, so that connecting
// is not timed.
inline FakeInput& fake_input() {
    static FakeInput instance;
    return instance;
}

} // namespace bench
