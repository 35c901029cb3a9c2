/*
 * Maps between an entry's stored type key, its position in TYPE_LABELS and its label; a key must
 * match exactly, case included.
 */
#include "settings_ui/server_types.h"

namespace glimbrel::settings_ui {

std::string type_of(const upload::ServerEntry& entry) {
    return upload::text_or(entry, "type", "sftp");
}

QString type_label(const std::string& key) {
    // The index is tested before use because -1 would read outside the table.
    const int index = type_index(key);
    return index < 0 ? QStringLiteral("Unknown") : QString::fromLatin1(TYPE_LABELS[index].label);
}

int type_index(const std::string& key) {
    for (std::size_t i = 0; i < TYPE_LABELS.size(); ++i)
        if (key == TYPE_LABELS[i].key)
            return static_cast<int>(i);
    return -1;
}

} // namespace glimbrel::settings_ui
