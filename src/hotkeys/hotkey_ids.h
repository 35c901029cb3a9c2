// The global hotkeys: ids, settings keys under "hotkeys" and default combinations. Ids added
// after the first five have none: they work once the user sets one.
#pragma once

#include <array>

namespace glimbrel::hotkeys {

inline constexpr int HOTKEY_REGION = 1;
inline constexpr int HOTKEY_FULLSCREEN = 2;
inline constexpr int HOTKEY_UPLOAD_REGION = 3;
inline constexpr int HOTKEY_OPEN_CLIPBOARD = 4;
inline constexpr int HOTKEY_OPEN_LATEST = 5;
inline constexpr int HOTKEY_WINDOW = 6;
inline constexpr int HOTKEY_ACTIVE_WINDOW = 7;
inline constexpr int HOTKEY_SCROLLING = 8;
inline constexpr int HOTKEY_CAPTURE_TEXT = 9;
inline constexpr int HOTKEY_PIN = 10;

struct HotkeyDefinition {
    int id;
    const char* settings_key;
    const char* default_text;
    unsigned default_virtual_key; // with Ctrl+Alt; 0 with no default
    const char* action;           // what it does, as messages and the desktop's settings name it
};

inline constexpr std::array<HotkeyDefinition, 10> HOTKEYS{{
    {HOTKEY_REGION, "region", "Ctrl+Alt+5", 53, "Capture area"},
    {HOTKEY_FULLSCREEN, "fullscreen", "Ctrl+Alt+6", 54, "Capture fullscreen"},
    {HOTKEY_UPLOAD_REGION, "upload_region", "Ctrl+Alt+7", 55, "Capture area and upload"},
    {HOTKEY_OPEN_CLIPBOARD, "open_clipboard", "Ctrl+Alt+1", 49, "Open from clipboard"},
    {HOTKEY_OPEN_LATEST, "open_latest", "Ctrl+Alt+0", 48, "Open latest image"},
    {HOTKEY_WINDOW, "window", "", 0, "Capture window"},
    {HOTKEY_ACTIVE_WINDOW, "active_window", "", 0, "Capture active window"},
    {HOTKEY_SCROLLING, "scrolling", "", 0, "Scrolling capture"},
    {HOTKEY_CAPTURE_TEXT, "capture_text", "", 0, "Capture text"},
    {HOTKEY_PIN, "pin", "", 0, "Pin to screen"},
}};

} // namespace glimbrel::hotkeys
