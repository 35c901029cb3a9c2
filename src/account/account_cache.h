// The local copy of the account record (the service's `user` object, verbatim) in
// account_cache.json of the per-user folder, so a signed-in user stays visible offline.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>

namespace glimbrel::account {

using Record = nlohmann::ordered_json;

inline constexpr const char* ACCOUNT_CACHE_FILE = "account_cache.json";

// Writes the whole file at once; failures are ignored.
void save_account(const Record& record);
// The record, or nothing when the file is absent or does not parse to an object.
std::optional<Record> load_account();
// Deletes the file; failures are ignored.
void clear_account();

} // namespace glimbrel::account
