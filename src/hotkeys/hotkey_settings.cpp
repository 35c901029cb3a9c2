/*
 * Resolves the text of a hotkey from the settings record, with the table's default as fallback;
 * the lookup by id finds the table row and hands over to the other overload.
 */
#include "hotkeys/hotkey_settings.h"

#include "core/settings_keys.h"

#include <algorithm>

namespace glimbrel::hotkeys {

QString configured_combination(const settings::Record& record, const HotkeyDefinition& hotkey) {
    // The text is not parsed here, so a non-empty entry that names no key is returned as it
    // stands.
    const auto text = settings::get_entry_text(record, settings::Key::hotkeys, hotkey.settings_key);
    return text && !text->empty() ? QString::fromStdString(*text)
                                  : QString::fromLatin1(hotkey.default_text);
}

QString configured_combination(const settings::Record& record, int id) {
    const auto hotkey = std::find_if(HOTKEYS.begin(), HOTKEYS.end(),
                                     [id](const HotkeyDefinition& h) { return h.id == id; });
    return hotkey == HOTKEYS.end() ? QString() : configured_combination(record, *hotkey);
}

} // namespace glimbrel::hotkeys
