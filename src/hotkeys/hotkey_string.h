// Hotkey strings such as "Ctrl+Alt+5": modifiers, then one key name, joined by "+".
// Parsed to Win32 modifier flags and a virtual-key code, the form the platform takes.
#pragma once

#include <QString>

#include <utility>

class QKeyEvent;

namespace glimbrel::hotkeys {

// (modifier flags, virtual-key code), or (0, 0) when the text does not parse.
std::pair<unsigned, unsigned> parse_hotkey_string(const QString& text);

// A combination written the way the recorder writes it ("Ctrl+Alt+Shift+Win+Key", the
// flags that are set); empty for a code no key name stands for.
QString hotkey_text(unsigned flags, unsigned virtual_key);

// The string for a key press, written as "Ctrl+Alt+Shift+Win+Key" (held modifiers only);
// empty when the press is no complete combination.
QString key_event_to_hotkey_string(const QKeyEvent& event);

} // namespace glimbrel::hotkeys
