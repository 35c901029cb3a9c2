#include "hotkeys/hotkey_settings.h"

#include "core/settings_keys.h"

namespace glimbrel::hotkeys {

QString configured_combination(const settings::Record& record, const HotkeyDefinition& hotkey) {
    const auto text = settings::get_entry_text(record, settings::Key::hotkeys, hotkey.settings_key);
    return text ? QString::fromStdString(*text) : QString::fromLatin1(hotkey.default_text);
}

} // namespace glimbrel::hotkeys
