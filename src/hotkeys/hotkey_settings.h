// The hotkey combinations in force: the settings record's "hotkeys" map over the defaults.
#pragma once

#include "core/settings.h"

#include <QString>

namespace glimbrel::hotkeys {

// The combination text of hotkey `id` (one of HOTKEYS) in `record`; its default when the
// record has none.
QString configured_hotkey_text(const settings::Record& record, int id);

} // namespace glimbrel::hotkeys
