// The secret fields of a settings record (server `password` and `s3_key_secret`, every
// header value in `headers`, `self_host_dashboard.api_key`) and their credentials.
//
// One credential per field, service CREDENTIAL_SERVICE, named by the field's place:
//   server:<id>:password
//   server:<id>:s3_key_secret
//   server:<id>:header:<header name>
//   self_host_dashboard:api_key
// <id> and <header name> are percent-encoded (every byte outside A-Z a-z 0-9 - . _ ~ as %XX,
// upper-case hex), so neither holds a ":" and each name belongs to exactly one field. Header
// names keep their case. The built-in entry's header carries the upload key from the build
// and never has a credential.
//
// The credentials this process read or wrote are remembered, so a load or save only calls
// the store for values it has not seen; a store that times out is left alone for a while so
// that loads do not keep waiting on it. Every function here must be called with the settings
// lock held.
#pragma once

#include "core/settings.h"

#include <functional>
#include <optional>
#include <string>

namespace glimbrel::settings::secrets {

std::string server_credential(const std::string& server_id, const std::string& key);
std::string header_credential(const std::string& server_id, const std::string& header);
inline constexpr const char* DASHBOARD_KEY_CREDENTIAL = "self_host_dashboard:api_key";

// Each secret field that is empty in `record` takes its credential's value, if any.
void fill_from_store(Record& record);
// As fill_from_store, with only the values this process has already read or written; the
// store is not asked.
void fill_from_known(Record& record);
// Stores every secret of `record` in its credential (an empty one deletes it) and empties
// the field. An empty field whose credential this process has never seen is left alone:
// it was not read, not cleared. A secret the store refuses is logged by name, never by value,
// and held in memory for the rest of the run (the fill functions give it to every load); a
// value the file already held in the clear stays in the field, so it is not lost.
void move_to_store(Record& record);
// How many secrets the last move_to_store of this thread could not store.
std::size_t left_unstored_by_last_save();

// Sealing for secrets kept on this computer (the platform's data protection), installed at
// start-up; without one nothing is kept locally.
struct LocalSeal {
    std::function<std::optional<std::string>(const std::string&)> seal, unseal;
};
void set_local_seal(LocalSeal seal);
// From now on, and in later runs, secrets the store refuses are sealed into
// LOCAL_SECRETS_FILE in the per-user folder instead of lasting only for the run (the file's
// existence is the user's consent). False when no seal is installed or the file cannot be
// written.
bool agree_to_local_keeping();
inline constexpr const char* LOCAL_SECRETS_FILE = "local_secrets.dat";
// Deletes the credentials of a server entry's secret fields, except those that `kept` (the
// entry that replaces it, when there is one) still has.
void forget_server(const Record& entry, const Record* kept = nullptr);

} // namespace glimbrel::settings::secrets
