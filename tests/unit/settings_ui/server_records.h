// Settings records for the server-list tests: what is stored before a window opens, and
// what the file says afterwards.
#pragma once

#include "core/settings.h"
#include "file_bytes.h"

#include <QString>

#include <string>
#include <unistd.h>

namespace glimbrel::test {

// An id no other test process uses, so that credentials in the shared keyring stay apart.
inline std::string unique_id(const std::string& stem) {
    return stem + "-" + std::to_string(getpid());
}

// Starts over with only `servers` after the built-in entry, `active` active.
inline void store_servers(const settings::Record& servers, const std::string& active) {
    settings::Record record = settings::load_settings();
    record["upload_servers"] = settings::Record::array({settings::builtin_server_entry()});
    for (const auto& entry : servers)
        record["upload_servers"].push_back(entry);
    record["active_server_id"] = active;
    settings::save_settings(record);
}

inline std::string settings_file() {
    return read_file(settings::settings_path());
}

inline settings::Record stored() {
    return settings::Record::parse(settings_file());
}

// The entry with `id` as the file holds it; null when there is none.
inline settings::Record stored_server(const std::string& id) {
    const settings::Record record = stored();
    for (const auto& entry : record["upload_servers"])
        if (entry.value("id", "") == id)
            return entry;
    return nullptr;
}

inline QString dumped(const settings::Record& value) {
    return QString::fromStdString(value.dump());
}

} // namespace glimbrel::test
