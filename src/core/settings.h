// The settings store: every preference in settings.json in the per-user folder. No cache of
// the file: each reader loads a fresh record, each writer saves the whole record, and the
// last save wins for every key. Safe to call from any thread; loads, saves and every
// credential-store call run under one process-wide lock. Secret fields need the application
// object to exist (without it they read and store nothing, with a warning in the log).
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace glimbrel::settings {

// The whole settings file as a map, keys in file order.
using Record = nlohmann::ordered_json;

// Credential-store service name shared with the access token.
inline constexpr const char* CREDENTIAL_SERVICE = "glimbrel";
inline constexpr const char* BUILTIN_SERVER_ID = "glimbrel";

// The per-user folder ("Glimbrel" under APPDATA, or the OS's per-user config folder),
// fixed on first use and created with its parents whenever it is missing.
std::filesystem::path user_dir();
std::filesystem::path settings_path();

// A fresh copy of the defaults table, keys in table order.
Record default_settings();
// A fresh copy of the built-in cloud server entry, upload key included.
Record builtin_server_entry();

// Never fails: an unreadable or malformed file gives the defaults (the broken file is kept
// beside it as settings.json.bad). Secret fields hold their values from the credential store.
// Server entries without an id get one, and the file without an install id gets one made
// once per run; both are saved.
Record load_settings();
// As load_settings, without asking the credential store: secret fields hold only the values
// this process has already read or written. For readers that need no secret, so that they
// never wait for the store (the start-up, before its tray icon shows). Saving the record
// leaves the credentials it has not seen as they are.
Record load_settings_without_secrets();
// Throws std::filesystem::filesystem_error (or std::runtime_error) when the file cannot be
// written. Secret fields go to the credential store and are written empty; the caller's
// record is unchanged.
void save_settings(const Record& record);

// How many secret fields the last save_settings of this thread could not put in the
// credential store (none is running, say). They are held in memory until the program exits;
// one the file already held in the clear stays in the file.
std::size_t secrets_left_unstored();

// Only on the user's word: secrets the credential store refuses are kept on this computer,
// sealed by the platform's data protection (set_local_seal at start-up), and last across
// restarts. Saves the secrets this run holds in memory that way at once; false when they
// cannot be kept (no seal, the file cannot be written).
bool keep_secrets_on_this_computer();
// Installs the sealing used by keep_secrets_on_this_computer.
void set_local_seal(std::function<std::optional<std::string>(const std::string&)> seal,
                    std::function<std::optional<std::string>(const std::string&)> unseal);

// `notify` is called once per run with the reason of the first save that failed (at once
// when one failed already), on the thread of that save and under the store's lock: it must
// only hand the text on. An empty function stops the calls.
void on_save_failure(std::function<void(const std::string& reason)> notify);

// Gives `entry` a new id (8 lower-case hex digits), appends a copy, makes it active when no
// server is, saves; returns the id. Throws as save_settings does.
std::string add_server(Record& record, Record& entry);
// Removes every entry with `id` and its credentials; a removed active server hands over to
// the first remaining entry (null when none is left). Saves; throws as save_settings does.
void remove_server(Record& record, const std::string& id);
// Puts `entry` in place of the entry with the same id (appends it when there is none),
// saves, then deletes the credentials of secret fields the replaced entry had and `entry`
// lacks (a change of type, a header dropped). Throws as save_settings does.
void replace_server(Record& record, Record entry);
// The first entry whose id is active_server_id, or nothing when that is empty or names none.
std::optional<Record> get_active_server(const Record& record);

} // namespace glimbrel::settings
