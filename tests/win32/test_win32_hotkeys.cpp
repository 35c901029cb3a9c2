// Hotkeys registered for real with the window system, conflicts with another process, and
// the reading of WM_HOTKEY messages as the toolkit hands them over.
// The platform headers come first: <windows.h> defines MOD_ALT and friends as macros.
#include "platform/backend.h"

#include "check.h"
#include "support.h"

#include <string>

namespace {

using namespace glimbrel::platform;

// The modifiers most cases share. The keys beside them can be written as characters because the
// virtual key codes of the digits equal their character codes.
constexpr unsigned CTRL_ALT = MOD_CONTROL | MOD_ALT;

// What another process gets when it registers the combination: 0, 1409 for "in use", or
// 100000 + another error code.
DWORD register_in_other_process(unsigned modifiers, unsigned key) {
    // Modifiers and key travel as decimal numbers: Ctrl+Alt+5 becomes "try-hotkey 7 3 53", where 7
    // is the id the child uses.
    const auto result = support::run_child(L"try-hotkey 7 " + std::to_wstring(modifiers) + L" " +
                                           std::to_wstring(key));
    // A child that did not finish gives 999999, which none of the checks expects, so a hang cannot
    // pass as a result.
    return result.finished ? result.exit_code : 999999;
}

// Each call makes a new object with its own registrations. The backend choice is a temporary that
// ends with this statement, while the hotkeys live on with the caller.
std::unique_ptr<GlobalHotkeys> hotkeys_of_backend() {
    return choose_backend(nullptr, "").backend->create_global_hotkeys();
}

// Message-only windows are found only by searching under HWND_MESSAGE. The first match is
// returned, so callers keep a single hotkeys object alive at a time.
HWND hotkey_window() {
    return FindWindowExW(HWND_MESSAGE, nullptr, L"GlimbrelHotkeys", nullptr);
}

void registration_holds_the_combination_against_other_processes() {
    auto hotkeys = hotkeys_of_backend();
    CHECK(hotkeys->available());
    // register_hotkey returns an error or nothing, so the negated checks here and below mean
    // success.
    CHECK(!hotkeys->register_hotkey(1, CTRL_ALT, '5'));
    CHECK(!hotkeys->register_hotkey(2, CTRL_ALT | MOD_SHIFT, 0x70)); // F1
    CHECK_EQ(register_in_other_process(CTRL_ALT, '5'), DWORD(1409));
    CHECK_EQ(register_in_other_process(CTRL_ALT | MOD_SHIFT, 0x70), DWORD(1409));
    // Other modifiers make another combination.
    CHECK_EQ(register_in_other_process(MOD_CONTROL, '5'), DWORD(0));

    // Releasing id 1 frees its own combination and leaves that of id 2 held.
    hotkeys->unregister_hotkey(1);
    CHECK_EQ(register_in_other_process(CTRL_ALT, '5'), DWORD(0));
    CHECK_EQ(register_in_other_process(CTRL_ALT | MOD_SHIFT, 0x70), DWORD(1409));
    // Destroying the object releases what is still registered, with no call to unregister_hotkey
    // for id 2.
    hotkeys.reset();
    CHECK_EQ(register_in_other_process(CTRL_ALT | MOD_SHIFT, 0x70), DWORD(0));
}

void a_conflict_is_reported_as_in_use_and_the_rest_register() {
    auto first = hotkeys_of_backend();
    auto second = hotkeys_of_backend(); // as a second copy of the program would
    CHECK(!first->register_hotkey(1, CTRL_ALT, '6'));
    // Both objects use id 1 for the same combination; the error below is about the combination, as
    // code 1409 shows.
    const auto error = second->register_hotkey(1, CTRL_ALT, '6');
    CHECK(error.has_value());
    if (error) {
        CHECK(error->in_use);
        CHECK_EQ(error->code, 1409);
    }
    CHECK(!second->register_hotkey(2, CTRL_ALT, '7'));
    // The failed id holds nothing: releasing it in the second copy keeps the first's.
    second->unregister_hotkey(1);
    // A third party asks: the combination is still taken, so the first object kept it.
    CHECK_EQ(register_in_other_process(CTRL_ALT, '6'), DWORD(1409));
}

void registering_an_id_again_replaces_its_combination() {
    auto hotkeys = hotkeys_of_backend();
    CHECK(!hotkeys->register_hotkey(3, CTRL_ALT, '8'));
    // Same id, new key: the old combination must become free for others, and the new one must be
    // held.
    CHECK(!hotkeys->register_hotkey(3, CTRL_ALT, '9'));
    CHECK_EQ(register_in_other_process(CTRL_ALT, '8'), DWORD(0));
    CHECK_EQ(register_in_other_process(CTRL_ALT, '9'), DWORD(1409));
    hotkeys->unregister_hotkey(4); // never registered: harmless
    hotkeys->unregister_hotkey(3);
    // A second release of the same id does nothing.
    hotkeys->unregister_hotkey(3);
    CHECK_EQ(register_in_other_process(CTRL_ALT, '9'), DWORD(0));
}

MSG message(HWND window, UINT id, WPARAM wparam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = id;
    msg.wParam = wparam;
    // WM_HOTKEY carries the modifiers in the low word and the key in the high word, here
    // 0x00350003. The value stays the same for every id, so the row for hotkey 5, registered with
    // '0', shows that the id is read from wParam.
    msg.lParam = MAKELPARAM(CTRL_ALT, '5');
    return msg;
}

void messages_name_the_hotkey_only_when_they_press_a_registered_one() {
    auto hotkeys = hotkeys_of_backend();
    CHECK(!hotkeys->register_hotkey(1, CTRL_ALT, '5'));
    CHECK(!hotkeys->register_hotkey(5, CTRL_ALT, '0'));
    const HWND own = hotkey_window();
    CHECK(own != nullptr);
    // Each row after the first two differs from "hotkey 1" in a single point, so a wrong answer
    // tells which condition was missed. The answer 0 means that the message is no hotkey.
    const struct {
        const char* what;
        const char* event_type;
        MSG msg;
        int id;
    } rows[] = {
        {"hotkey 1", "windows_generic_MSG", message(own, WM_HOTKEY, 1), 1},
        {"hotkey 5", "windows_generic_MSG", message(own, WM_HOTKEY, 5), 5},
        {"unregistered id", "windows_generic_MSG", message(own, WM_HOTKEY, 2), 0},
        {"another message", "windows_generic_MSG", message(own, WM_KEYDOWN, 1), 0},
        {"another window", "windows_generic_MSG", message(GetDesktopWindow(), WM_HOTKEY, 1), 0},
        {"another event type", "windows_dispatcher_MSG", message(own, WM_HOTKEY, 1), 0},
        {"an X event", "xcb_generic_event_t", message(own, WM_HOTKEY, 1), 0},
    };
    for (const auto& row : rows) {
        const int id = hotkeys->hotkey_id(row.event_type, &row.msg);
        // Names the row, since the check below sits on the same line for all of them.
        if (id != row.id)
            std::printf("  row: %s\n", row.what);
        CHECK_EQ(id, row.id);
    }
    CHECK_EQ(hotkeys->hotkey_id("windows_generic_MSG", nullptr), 0);
    // The same message gave 5 above. Once the id is released it gives 0, so a press still waiting
    // in the queue at that moment is ignored.
    hotkeys->unregister_hotkey(5);
    const MSG after = message(own, WM_HOTKEY, 5);
    CHECK_EQ(hotkeys->hotkey_id("windows_generic_MSG", &after), 0);
}

// The message comes off this thread's queue as the toolkit's dispatcher takes it.
void a_message_from_the_queue_names_the_hotkey() {
    auto hotkeys = hotkeys_of_backend();
    CHECK(!hotkeys->register_hotkey(2, CTRL_ALT, '6'));
    // A posted message goes to the queue of the thread that created the window, which is this one,
    // so no key has to be pressed.
    CHECK(PostMessageW(hotkey_window(), WM_HOTKEY, 2, MAKELPARAM(CTRL_ALT, '6')));
    MSG msg{};
    // With no window given, this takes the first message for any window of the thread, so nothing
    // else may be waiting before the posted one.
    CHECK(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    CHECK_EQ(hotkeys->hotkey_id("windows_generic_MSG", &msg), 2);
}

} // namespace

int wmain() {
    return check::run({
        {"registration holds the combination against other processes",
         registration_holds_the_combination_against_other_processes},
        {"a conflict is reported as in use and the rest register",
         a_conflict_is_reported_as_in_use_and_the_rest_register},
        {"registering an id again replaces its combination",
         registering_an_id_again_replaces_its_combination},
        {"messages name the hotkey only when they press a registered one",
         messages_name_the_hotkey_only_when_they_press_a_registered_one},
        {"a message from the queue names the hotkey", a_message_from_the_queue_names_the_hotkey},
    });
}
