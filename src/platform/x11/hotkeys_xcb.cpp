// Global hotkeys as passive key grabs on the root window. Each combination is grabbed once
// per state of CapsLock and NumLock, because the X server matches the lock bits too.
#include "platform/x11/xcb_parts.h"

#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace glimbrel::platform::x11 {
namespace {

// X keysyms of the virtual-key codes a hotkey string can name.
xcb_keysym_t keysym_for(unsigned vk) {
    // Digits have the same number in both sets: '5' is 0x35 as a virtual key and as a keysym.
    if ((vk >= '0' && vk <= '9'))
        return vk;
    // Letters map to the lowercase keysym, the one a key carries without Shift: 'A' (0x41) becomes
    // 'a' (0x61).
    if (vk >= 'A' && vk <= 'Z')
        return vk - 'A' + 'a';
    // Both ranges run in step, so F5 (0x74) gives 0xffbe + 4 = 0xffc2.
    if (vk >= 0x70 && vk <= 0x7B) // F1 .. F12
        return 0xffbe + (vk - 0x70);
    switch (vk) {
    case 32:
        return 0x0020; // space
    case 9:
        return 0xff09; // Tab
    case 13:
        return 0xff0d; // Return
    case 27:
        return 0xff1b; // Escape
    case 46:
        return 0xffff; // Delete
    case 45:
        return 0xff63; // Insert
    case 36:
        return 0xff50; // Home
    case 35:
        return 0xff57; // End
    case 33:
        return 0xff55; // Prior
    case 34:
        return 0xff56; // Next
    case 38:
        return 0xff52; // Up
    case 40:
        return 0xff54; // Down
    case 37:
        return 0xff51; // Left
    case 39:
        return 0xff53; // Right
    case 19:
        return 0xff13; // Pause
    case 44:
        return 0xff61; // Print
    case 0xBD:
        return 0x2d; // minus
    case 0xBB:
        return 0x3d; // equal
    case 0xDB:
        return 0x5b; // bracketleft
    case 0xDD:
        return 0x5d; // bracketright
    case 0xBA:
        return 0x3b; // semicolon
    case 0xDE:
        return 0x27; // apostrophe
    case 0xBC:
        return 0x2c; // comma
    case 0xBE:
        return 0x2e; // period
    case 0xBF:
        return 0x2f; // slash
    case 0xDC:
        return 0x5c; // backslash
    case 0xC0:
        return 0x60; // grave
    default:
        // Zero is no keysym: keycodes_for() answers it with an empty list, and register_hotkey()
        // then fails before it grabs anything.
        return 0;
    }
}

constexpr xcb_keysym_t XK_NUM_LOCK = 0xff7f;
constexpr xcb_keysym_t XK_ALT_L = 0xffe9;
constexpr xcb_keysym_t XK_SUPER_L = 0xffeb;
// The server's error when another client already holds the same grab.
constexpr int X_BAD_ACCESS = 10;

// What one hotkey id holds. The modifiers are kept without lock bits; these are added when
// grabbing and ungrabbing, and stripped from an event before comparing.
struct Grab {
    std::vector<xcb_keycode_t> keycodes;
    std::uint16_t modifiers = 0;
};

// The connection is borrowed and must stay open until this object is destroyed, as the destructor
// still sends ungrab requests over it.
class XcbHotkeys final : public GlobalHotkeys {
  public:
    explicit XcbHotkeys(xcb_connection_t* connection)
        : connection_(connection),
          root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
          symbols_(xcb_key_symbols_alloc(connection)) {
        // Looks up keycodes through symbols_, so it can run only once that member is set.
        read_modifier_masks();
    }
    ~XcbHotkeys() override {
        // Each call erases the entry it is given, which is what ends the loop.
        while (!grabs_.empty())
            unregister_hotkey(grabs_.begin()->first);
        xcb_key_symbols_free(symbols_);
    }

    bool available() const override { return true; }

    std::optional<HotkeyError> register_hotkey(int id, unsigned modifiers,
                                               unsigned virtual_key) override {
        // The old grab goes first: released afterwards, it would take the new one with it if both
        // are the same combination. When the new grab fails, the id is therefore left without a
        // hotkey.
        unregister_hotkey(id);
        Grab grab;
        grab.modifiers = x_modifiers(modifiers);
        grab.keycodes = keycodes_for(keysym_for(virtual_key));
        if (grab.keycodes.empty())
            return HotkeyError{false, 0};

        // All requests are sent before the first answer is awaited, which saves a round trip for
        // each. One keycode with four lock variants makes four cookies.
        std::vector<xcb_void_cookie_t> cookies;
        for (auto keycode : grab.keycodes)
            for (auto locks : lock_variants())
                cookies.push_back(xcb_grab_key_checked(connection_, 1, root_,
                                                       grab.modifiers | locks, keycode,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::optional<HotkeyError> failure;
        for (auto cookie : cookies) {
            // The loop goes on after a failure so that every cookie is checked and every error
            // freed; the first error is the one reported.
            if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
                if (!failure)
                    failure = HotkeyError{error->error_code == X_BAD_ACCESS, error->error_code};
                std::free(error);
            }
        }
        if (failure) {
            // Some variants may have been granted before another was refused. Ungrabbing all of
            // them is harmless, since the server releases only this client's grabs.
            ungrab(grab);
            return failure;
        }
        grabs_[id] = grab;
        return std::nullopt;
    }

    void unregister_hotkey(int id) override {
        auto it = grabs_.find(id);
        if (it == grabs_.end())
            return;
        ungrab(it->second);
        grabs_.erase(it);
    }

    int hotkey_id(const char* event_type, const void* message) const override {
        if (!message || std::strcmp(event_type, "xcb_generic_event_t") != 0)
            return 0;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client with SendEvent; it is masked off to
        // leave the plain event type.
        if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
            return 0;
        const auto* press = static_cast<const xcb_key_press_event_t*>(message);
        const std::uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                       XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 |
                                       XCB_MOD_MASK_5;
        // CapsLock and the mouse button bits are dropped by the mask, NumLock separately. With
        // NumLock on Mod2, Ctrl+Shift arrives as 0x15 and is compared as 0x05.
        const std::uint16_t state = press->state & relevant & ~num_lock_;
        for (const auto& [id, grab] : grabs_) {
            if (state != grab.modifiers)
                continue;
            for (auto keycode : grab.keycodes)
                if (keycode == press->detail)
                    return id;
        }
        // Zero stands for "no hotkey", so an id of 0 could not be told from a miss.
        return 0;
    }

  private:
    std::vector<std::uint16_t> lock_variants() const {
        // With NumLock on Mod2 (0x10) the variants are 0, 0x02, 0x10 and 0x12.
        std::vector<std::uint16_t> variants{0, XCB_MOD_MASK_LOCK};
        if (num_lock_) {
            variants.push_back(num_lock_);
            variants.push_back(num_lock_ | XCB_MOD_MASK_LOCK);
        }
        return variants;
    }

    // Releases exactly what register_hotkey() asked for, which relies on num_lock_ not changing
    // after construction.
    void ungrab(const Grab& grab) {
        for (auto keycode : grab.keycodes)
            for (auto locks : lock_variants())
                xcb_ungrab_key(connection_, keycode, root_, grab.modifiers | locks);
        // Nothing waits for an answer to these requests, so without the flush they could linger in
        // the output buffer and the keys stay grabbed.
        xcb_flush(connection_);
    }

    // Control and Shift have fixed bits in X, while Alt and the Windows key sit wherever the
    // keyboard map puts them. With the default masks Ctrl+Alt is 0x04 | 0x08 = 0x0c.
    std::uint16_t x_modifiers(unsigned flags) const {
        std::uint16_t mask = 0;
        if (flags & MODIFIER_CONTROL)
            mask |= XCB_MOD_MASK_CONTROL;
        if (flags & MODIFIER_SHIFT)
            mask |= XCB_MOD_MASK_SHIFT;
        if (flags & MODIFIER_ALT)
            mask |= alt_;
        if (flags & MODIFIER_WIN)
            mask |= super_;
        return mask;
    }

    std::vector<xcb_keycode_t> keycodes_for(xcb_keysym_t keysym) const {
        std::vector<xcb_keycode_t> keycodes;
        if (!keysym)
            return keycodes;
        // Several keys can carry one keysym, so the list may hold more than one code. It is null
        // when no key has it, which the loop and free() both accept.
        xcb_keycode_t* list = xcb_key_symbols_get_keycode(symbols_, keysym);
        for (auto* k = list; k && *k != XCB_NO_SYMBOL; ++k)
            keycodes.push_back(*k);
        std::free(list);
        return keycodes;
    }

    // Which of Mod1 .. Mod5 carry NumLock, Alt and the Windows key on this keyboard map.
    void read_modifier_masks() {
        const auto num_lock = keycodes_for(XK_NUM_LOCK);
        const auto alt = keycodes_for(XK_ALT_L);
        const auto super = keycodes_for(XK_SUPER_L);
        auto* reply = xcb_get_modifier_mapping_reply(
            connection_, xcb_get_modifier_mapping(connection_), nullptr);
        // Without an answer the default masks stay in force, as does each mask whose key is found
        // on no modifier.
        if (!reply)
            return;
        const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(reply);
        const int per_modifier = reply->keycodes_per_modifier;
        auto holds = [](const std::vector<xcb_keycode_t>& codes, xcb_keycode_t k) {
            for (auto c : codes)
                if (c == k)
                    return true;
            return false;
        };
        // The rows come in the order Shift, Lock, Control, Mod1 to Mod5, so row 3 is Mod1 and 1 <<
        // 3 = 0x08 is its mask.
        for (int modifier = 3; modifier < 8; ++modifier) { // Mod1 .. Mod5
            const auto mask = static_cast<std::uint16_t>(1u << modifier);
            for (int i = 0; i < per_modifier; ++i) {
                // The table is flat: with four keycodes per modifier, the row of Mod4 (6) starts
                // at index 24.
                const xcb_keycode_t k = map[modifier * per_modifier + i];
                // Unused slots in a row are filled with zero.
                if (!k)
                    continue;
                if (holds(num_lock, k))
                    num_lock_ = mask;
                if (holds(alt, k))
                    alt_ = mask;
                if (holds(super, k))
                    super_ = mask;
            }
        }
        std::free(reply);
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_key_symbols_t* symbols_;
    // The customary assignments, replaced by read_modifier_masks() where the keyboard map says
    // otherwise.
    std::uint16_t num_lock_ = XCB_MOD_MASK_2;
    std::uint16_t alt_ = XCB_MOD_MASK_1;
    std::uint16_t super_ = XCB_MOD_MASK_4;
    // Holds only combinations whose every variant was granted.
    std::map<int, Grab> grabs_;
};

} // namespace

std::unique_ptr<GlobalHotkeys> make_hotkeys(xcb_connection_t* connection) {
    return std::make_unique<XcbHotkeys>(connection);
}

} // namespace glimbrel::platform::x11
