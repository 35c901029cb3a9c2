/*
 * Works on the upload-server list as it sits in a settings record: it builds a blank entry, looks
 * one up by id, merges HTTP headers and checks header names. Nothing is cached or saved here.
 * find_server hands out a pointer that with_kept_headers can take as the entry being replaced, and
 * a null from a failed lookup is valid there too.
 */
#include "settings_ui/server_list_rules.h"

#include <QString>

#include <algorithm>
#include <cctype>

namespace glimbrel::settings_ui {
upload::ServerEntry new_server_entry() {
    upload::ServerEntry entry = upload::ServerEntry::object();
    entry["name"] = "New Server";
    entry["type"] = "sftp";
    entry["host"] = "";
    entry["port"] = 22;
    entry["username"] = "";
    entry["password"] = "";
    entry["key_path"] = "";
    entry["remote_dir"] = "";
    entry["url_prefix"] = "";
    return entry;
}

std::string id_of(const upload::ServerEntry& entry) {
    return upload::text_or(entry, "id", "");
}

// The result points into record itself, so it holds only while the record lives and its server
// list is unchanged. Elements that are not objects are skipped. As an entry without an id reads as
// "", searching for "" finds the first such entry.
const upload::ServerEntry* find_server(const settings::Record& record, const std::string& id) {
    const auto servers = record.find("upload_servers");
    if (servers == record.end() || !servers->is_array())
        return nullptr;
    for (const auto& entry : *servers)
        if (entry.is_object() && id_of(entry) == id)
            return &entry;
    return nullptr;
}

upload::ServerEntry with_kept_headers(upload::ServerEntry config,
                                      const upload::ServerEntry* replaced) {
    const auto headers = config.find("headers");
    if (!replaced || headers == config.end() || !headers->is_object())
        return config;
    const auto old = replaced->find("headers");
    if (old == replaced->end() || !old->is_object())
        return config;
    // Old headers go in first and the form's second, so the form wins on an equal name. With old
    // X-A=1, X-B=2 and Authorization=t, and a form holding X-B=3, the result is X-A=1, X-B=3.
    // Authorization is left behind so that a form without it drops the old value.
    upload::ServerEntry kept = upload::ServerEntry::object();
    for (auto it = old->begin(); it != old->end(); ++it)
        if (!is_auth_header(it.key()))
            kept[it.key()] = *it;
    for (auto it = headers->begin(); it != headers->end(); ++it)
        kept[it.key()] = *it;
    *headers = std::move(kept);
    return config;
}

bool is_auth_header(const std::string& name) {
    return QString::fromStdString(name).compare("Authorization", Qt::CaseInsensitive) == 0;
}

std::optional<std::string> bad_header_name(const upload::ServerEntry& entry) {
    const auto headers = entry.find("headers");
    if (headers == entry.end() || !headers->is_object())
        return std::nullopt;
    for (auto it = headers->begin(); it != headers->end(); ++it) {
        const std::string& name = it.key();
        // The cast to unsigned char is needed because isspace and iscntrl are undefined for
        // negative values, which bytes of non-ASCII text can give where char is signed.
        const bool bad = name.empty() || std::any_of(name.begin(), name.end(), [](char c) {
                             return c == ':' || std::isspace(static_cast<unsigned char>(c)) ||
                                    std::iscntrl(static_cast<unsigned char>(c));
                         });
        if (bad)
            return name;
    }
    return std::nullopt;
}

} // namespace glimbrel::settings_ui
