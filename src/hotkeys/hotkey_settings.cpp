#include "hotkeys/hotkey_settings.h"

#include "hotkeys/hotkey_ids.h"

#include <algorithm>

namespace glimbrel::hotkeys {

QString configured_hotkey_text(const settings::Record& record, int id) {
    const auto definition = std::find_if(HOTKEYS.begin(), HOTKEYS.end(),
                                         [id](const auto& hotkey) { return hotkey.id == id; });
    if (definition == HOTKEYS.end())
        return {};
    const auto map = record.find("hotkeys");
    if (map != record.end() && map->is_object()) {
        const auto text = map->find(definition->settings_key);
        if (text != map->end() && text->is_string() && !text->get<std::string>().empty())
            return QString::fromStdString(text->get<std::string>());
    }
    return QString::fromLatin1(definition->default_text);
}

} // namespace glimbrel::hotkeys
