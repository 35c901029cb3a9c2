// The four server types in the order of the type selector and of the form stack.
#pragma once

#include "upload/server_entry.h"

#include <QString>

#include <array>
#include <string>

namespace glimbrel::settings_ui {

struct ServerType {
    const char* key;
    const char* label;
};

inline constexpr std::array<ServerType, 4> TYPE_LABELS{{
    {"sftp", "SFTP / SSH"},
    {"ftp", "FTP"},
    {"s3", "S3 / Cloudflare R2"},
    {"http", "Custom HTTP API"},
}};

// The entry's type key; "sftp" for an entry without one.
std::string type_of(const upload::ServerEntry& entry);
// The label of a type key, "Unknown" for a key not in the table.
QString type_label(const std::string& key);
// The place of a type key in the table, or -1.
int type_index(const std::string& key);

} // namespace glimbrel::settings_ui
