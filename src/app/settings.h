// The settings store: every preference in settings.json in the per-user folder. No cache:
// each reader loads a fresh record, each writer saves the whole record.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace glimbrel::settings {

// The whole settings file as a map, keys in file order.
using Record = nlohmann::ordered_json;

// Credential-store service name shared with the access token.
inline constexpr const char* CREDENTIAL_SERVICE = "glimbrel";
inline constexpr const char* BUILTIN_SERVER_ID = "glimbrel";

// The per-user folder ("Glimbrel" under APPDATA, or the OS's per-user config folder),
// created with its parents on first use.
std::filesystem::path user_dir();
std::filesystem::path settings_path();

// A fresh copy of the defaults table.
Record default_settings();

Record load_settings();
// Throws std::filesystem::filesystem_error (or std::runtime_error) when the file cannot be
// written. Secret fields go to the credential store; the caller's record is unchanged.
void save_settings(const Record& record);

// Gives `entry` a new id, appends it, saves; returns the id.
std::string add_server(Record& record, Record& entry);
void remove_server(Record& record, const std::string& id);
// The active server entry, or nothing when active_server_id is empty or names no entry.
std::optional<Record> get_active_server(const Record& record);

} // namespace glimbrel::settings
