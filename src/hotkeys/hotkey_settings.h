// The combination each global hotkey has in the settings: its entry under "hotkeys" when
// that is a non-empty text, the default combination otherwise.
#pragma once

#include "core/settings.h"
#include "hotkeys/hotkey_ids.h"

#include <QString>

namespace glimbrel::hotkeys {

QString configured_combination(const settings::Record& record, const HotkeyDefinition& hotkey);
// The same for hotkey `id` (one of HOTKEYS); empty for an id that is none of them.
QString configured_combination(const settings::Record& record, int id);

} // namespace glimbrel::hotkeys
