#include "core/settings_secrets.h"

#include "core/atomic_file.h"
#include "core/credentials.h"
#include "core/file_read.h"
#include "core/json_limits.h"
#include "core/logging.h"
#include "core/settings_keys.h"
#include "core/url_encoding.h"

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace glimbrel::settings::secrets {
namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

constexpr const char* SERVER_SECRET_KEYS[] = {"password", "s3_key_secret"};
// After a time-out (a locked store waiting for a password prompt) the store is not asked
// again for this long, so that a load costs at most one time-out.
constexpr auto QUIET_AFTER_TIMEOUT = std::chrono::seconds(30);

struct StoreState {
    // Credentials as this process last saw them in the store; nothing = known to be absent.
    std::map<std::string, std::optional<std::string>> known;
    // Credentials whose read failed: an empty field then means "not read", not "cleared",
    // so a save must not delete them.
    std::set<std::string> unreadable;
    // Credentials this process has read, written or deleted, or tried to. An empty field of
    // any other was never filled in, so it says nothing about the stored value.
    std::set<std::string> seen;
    // Secrets the store refused: held for the rest of the run, so that every load has them
    // (the user is asked again only after a restart).
    std::map<std::string, std::string> held;
    // Values the file itself holds in the clear (typed in by hand, or left by an older
    // version): a save that cannot move one to the store leaves it in the file.
    std::map<std::string, std::string> in_file;
    // Secrets kept sealed in LOCAL_SECRETS_FILE, once the user agreed to it; nothing until
    // that file was read.
    std::optional<std::map<std::string, std::string>> sealed;
    LocalSeal seal;
    // A steady-clock time, so setting the system clock neither shortens nor prolongs the pause.
    Clock::time_point quiet_until;
};

thread_local std::size_t left_unstored = 0;

StoreState& state() {
    static StoreState instance;
    return instance;
}

bool store_quiet() {
    return Clock::now() < state().quiet_until;
}

std::filesystem::path sealed_path() {
    return user_dir() / LOCAL_SECRETS_FILE;
}

// The sealed secrets, read once; nothing when the user never agreed to them (no file) or
// no seal is installed. A file that does not unseal here counts as empty.
std::map<std::string, std::string>* sealed_secrets() {
    auto& s = state();
    if (s.sealed || !s.seal.unseal)
        return s.sealed ? &*s.sealed : nullptr;
    const core::FileRead read = core::read_regular_file(sealed_path(), 1 << 20);
    if (read.problem == core::FileRead::Problem::missing)
        return nullptr;
    s.sealed.emplace();
    const auto plain = read.bytes ? s.seal.unseal(*read.bytes) : std::nullopt;
    const auto parsed = plain ? core::parse_json_bounded(*plain) : core::ParsedJson{};
    if (parsed.value && parsed.value->is_object())
        for (auto it = parsed.value->begin(); it != parsed.value->end(); ++it)
            if (it->is_string())
                (*s.sealed)[it.key()] = it->get<std::string>();
    return &*s.sealed;
}

// Writes the sealed secrets; false (logged) when they could not be sealed or written.
bool write_sealed(const std::map<std::string, std::string>& secrets) {
    Json map = Json::object();
    for (const auto& [name, value] : secrets)
        map[name] = value;
    const auto sealed = state().seal.seal ? state().seal.seal(map.dump()) : std::nullopt;
    try {
        if (!sealed)
            throw std::runtime_error("this system cannot seal them");
        core::write_file_atomically(sealed_path(), *sealed, true);
        return true;
    } catch (const std::exception& e) {
        log::get("glimbrel")->warn("Could not keep secrets on this computer: {}", log::describe(e));
        return false;
    }
}

// Puts `value` (nothing: takes the secret out) in the sealed file when the user agreed to it;
// true when it is kept there.
bool keep_sealed(const std::string& name, const std::optional<std::string>& value) {
    auto* secrets = sealed_secrets();
    if (!secrets)
        return false;
    const auto it = secrets->find(name);
    if (!value) {
        if (it != secrets->end()) {
            secrets->erase(it);
            write_sealed(*secrets);
        }
        return false;
    }
    if (it != secrets->end() && it->second == *value)
        return true;
    (*secrets)[name] = *value;
    return write_sealed(*secrets);
}

// Only a time-out starts the pause; after another failure the next credential is still tried. If
// the first of three reads times out, the other two fail at once with quiet_message().
std::string note_failure(const core::CredentialError& error) {
    if (error.timed_out)
        state().quiet_until = Clock::now() + QUIET_AFTER_TIMEOUT;
    return error.message;
}

std::string quiet_message() {
    return "the credential store timed out recently";
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

// `value` points into the record that was walked, so nothing may be added to or removed from that
// record while the fields are in use.
struct Field {
    std::string credential; // empty when the field has no credential
    bool builtin = false;
    Json* value = nullptr; // a text
};

// An id that is a number or null reads as "", so such an entry counts as one without an id.
std::string text_of(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Every header with a text value counts as a secret, whatever its name. The built-in entry and
// entries without an id still yield fields, with an empty credential name, so that saving blanks
// them too. Values that are not texts are passed over and stay in the record.
void add_server_fields(Json& entry, std::vector<Field>& fields) {
    const std::string id = text_of(entry, "id");
    const bool builtin = id == BUILTIN_SERVER_ID;
    const bool named = !builtin && !id.empty();
    for (const char* key : SERVER_SECRET_KEYS)
        if (auto it = entry.find(key); it != entry.end() && it->is_string())
            fields.push_back({named ? server_credential(id, key) : "", builtin, &*it});
    auto headers = entry.find("headers");
    if (headers == entry.end() || !headers->is_object())
        return;
    for (auto it = headers->begin(); it != headers->end(); ++it)
        if (it->is_string())
            fields.push_back({named ? header_credential(id, it.key()) : "", builtin, &*it});
}

// A server list or dashboard map that fails its check gives no fields at all, which is why load
// puts both in shape before it fills secrets.
std::vector<Field> secret_fields(Record& record) {
    std::vector<Field> fields;
    if (Json* servers = find_valid(record, Key::upload_servers)) {
        for (auto& entry : *servers)
            if (entry.is_object())
                add_server_fields(entry, fields);
    }
    if (Json* dashboard = find_valid(record, Key::self_host_dashboard)) {
        if (auto key = dashboard->find("api_key"); key != dashboard->end() && key->is_string())
            fields.push_back({DASHBOARD_KEY_CREDENTIAL, false, &*key});
    }
    return fields;
}

// Reads one credential, or nothing with `error` set when the store could not tell.
std::optional<std::optional<std::string>> read_known(const std::string& name, std::string& error) {
    auto& s = state();
    // Marked before the store is asked, so a failed read counts as seen too; what then protects
    // the credential from deletion is `unreadable`.
    s.seen.insert(name);
    if (const auto it = s.known.find(name); it != s.known.end())
        return it->second;
    if (store_quiet()) {
        error = quiet_message();
        return std::nullopt;
    }
    auto read = core::read_credential(CREDENTIAL_SERVICE, name);
    // "Not found" is an answer as well: the outer optional is set and the inner one is empty.
    // Remembering it spares later loads another call for a credential that does not exist.
    if (read.value || read.error.not_found) {
        // Once the store has answered, an empty field means "cleared" again and a save may delete
        // the credential.
        s.unreadable.erase(name);
        return s.known[name] = read.value;
    }
    error = note_failure(read.error);
    return std::nullopt;
}

bool remove_credential(const std::string& name, std::string& error) {
    auto& s = state();
    s.seen.insert(name);
    // Known to be absent, so there is nothing to delete. Without this, each save would call the
    // store for every secret left empty.
    if (const auto it = s.known.find(name); it != s.known.end() && !it->second)
        return true;
    if (store_quiet()) {
        error = quiet_message();
        return false;
    }
    if (const auto failure = core::delete_credential(CREDENTIAL_SERVICE, name)) {
        error = note_failure(*failure);
        // After a failed delete the store's content is uncertain, so the remembered value is
        // dropped and the next read or save asks the store again.
        s.known.erase(name);
        return false;
    }
    s.known[name] = std::nullopt;
    s.unreadable.erase(name);
    return true;
}

bool store_credential(const std::string& name, const std::string& value, std::string& error) {
    auto& s = state();
    s.seen.insert(name);
    // An unchanged secret costs no store call, so saving an unrelated preference does not wait for
    // the store. A credential known to be absent differs from any text and goes on to the write.
    if (const auto it = s.known.find(name); it != s.known.end() && it->second == value)
        return true;
    if (store_quiet()) {
        error = quiet_message();
        return false;
    }
    if (const auto failure = core::write_credential(CREDENTIAL_SERVICE, name, value)) {
        error = note_failure(*failure);
        s.known.erase(name);
        return false;
    }
    s.known[name] = value;
    s.unreadable.erase(name);
    return true;
}

} // namespace

// These names are the lookup keys in the store: after a change of the format, credentials saved
// under the old names would no longer be found. `key` goes in unencoded because the callers here
// take it from SERVER_SECRET_KEYS, while ids and header names can be written by hand.
std::string server_credential(const std::string& server_id, const std::string& key) {
    return "server:" + core::percent_encode(server_id) + ":" + key;
}

std::string header_credential(const std::string& server_id, const std::string& header) {
    return "server:" + core::percent_encode(server_id) + ":header:" + core::percent_encode(header);
}

// Notes a value the file holds in the clear, or fills an empty field with a secret held for
// the run; true when the field needs nothing more.
bool settle_from_memory(const Field& field) {
    auto& s = state();
    const auto& value = field.value->get_ref<const std::string&>();
    if (!value.empty()) {
        s.in_file[field.credential] = value;
        return true;
    }
    if (const auto it = s.held.find(field.credential); it != s.held.end()) {
        *field.value = it->second;
        return true;
    }
    return false;
}

void fill_from_known(Record& record) {
    const auto& known = state().known;
    for (const auto& field : secret_fields(record)) {
        if (field.credential.empty() || settle_from_memory(field))
            continue;
        if (const auto it = known.find(field.credential); it != known.end() && it->second) {
            *field.value = *it->second;
        } else if (auto* secrets = sealed_secrets()) {
            if (const auto sealed = secrets->find(field.credential); sealed != secrets->end())
                *field.value = sealed->second;
        }
    }
}

void fill_from_store(Record& record) {
    std::vector<std::string> failed;
    std::string error;
    for (const auto& field : secret_fields(record)) {
        if (field.credential.empty() || settle_from_memory(field))
            continue;
        const auto known = read_known(field.credential, error);
        if (known && *known) {
            *field.value = **known;
            continue;
        }
        if (auto* secrets = sealed_secrets()) {
            if (const auto it = secrets->find(field.credential); it != secrets->end()) {
                *field.value = it->second;
                continue;
            }
        }
        if (!known && state().unreadable.insert(field.credential).second) {
            failed.push_back(field.credential); // told once, not on every load
        }
    }
    if (!failed.empty())
        log::get("glimbrel")
            ->warn("Could not read {} secret setting(s) from the credential "
                   "store ({}); they stay empty: {}",
                   failed.size(), error, joined(failed));
}

void move_to_store(Record& record) {
    std::vector<std::string> refused, undeleted;
    std::string refused_error, delete_error;
    auto& s = state();
    for (const auto& field : secret_fields(record)) {
        const std::string value = field.value->get<std::string>();
        *field.value = "";
        if (field.builtin)
            continue;
        if (field.credential.empty()) {
            if (!value.empty())
                refused.push_back("a server without id");
        } else if (!value.empty()) {
            if (store_credential(field.credential, value, refused_error)) {
                s.held.erase(field.credential);
                s.in_file.erase(field.credential);
                keep_sealed(field.credential, std::nullopt);
                continue;
            }
            if (keep_sealed(field.credential, value)) {
                s.held.erase(field.credential);
                s.in_file.erase(field.credential);
                continue;
            }
            refused.push_back(field.credential);
            s.held[field.credential] = value;
            // Not moved, so not blanked: the file keeps what it held.
            if (const auto it = s.in_file.find(field.credential);
                it != s.in_file.end() && it->second == value)
                *field.value = value;
        } else {
            s.held.erase(field.credential);
            s.in_file.erase(field.credential);
            keep_sealed(field.credential, std::nullopt);
            if (s.seen.count(field.credential) && !s.unreadable.count(field.credential) &&
                !remove_credential(field.credential, delete_error))
                undeleted.push_back(field.credential);
        }
    }
    left_unstored = refused.size();
    const auto logger = log::get("glimbrel");
    if (!refused.empty())
        logger->warn("The credential store did not take {} secret setting(s) ({}); they are "
                     "kept in memory for this run (one the file held stays in it): {}",
                     refused.size(), refused_error.empty() ? "no server id" : refused_error,
                     joined(refused));
    if (!undeleted.empty())
        logger->warn("Could not delete {} credential(s) ({}): {}", undeleted.size(), delete_error,
                     joined(undeleted));
}

void set_local_seal(LocalSeal seal) {
    state().seal = std::move(seal);
    state().sealed.reset();
}

bool agree_to_local_keeping() {
    if (!state().seal.seal)
        return false;
    if (sealed_secrets())
        return true;
    if (!write_sealed({}))
        return false;
    state().sealed.emplace();
    return true;
}

std::size_t left_unstored_by_last_save() {
    return left_unstored;
}

// Without `kept` all of the entry's credentials go, as when a server is removed. With it, those
// whose field `kept` still has are spared, judged by the key being there and not by its value.
void forget_server(const Record& entry, const Record* kept) {
    const std::string id = entry.is_object() ? text_of(entry, "id") : "";
    if (id.empty() || id == BUILTIN_SERVER_ID)
        return;
    const auto has = [](const Record* e, const char* group, const std::string& key) {
        if (!e || !e->is_object())
            return false;
        if (!group)
            return e->contains(key);
        const auto it = e->find(group);
        return it != e->end() && it->is_object() && it->contains(key);
    };
    // Both keys go even when the entry lacks them: a change of type may have left one behind.
    std::set<std::string> names;
    for (const char* key : SERVER_SECRET_KEYS)
        if (!has(kept, nullptr, key))
            names.insert(server_credential(id, key));
    if (const auto headers = entry.find("headers");
        headers != entry.end() && headers->is_object()) {
        // If the old entry had headers A and B and `kept` has only B, A's credential is deleted
        // and B's stays. Header credentials are found through the old entry's own headers, so it
        // must be passed with them intact.
        for (auto it = headers->begin(); it != headers->end(); ++it)
            if (!has(kept, "headers", it.key()))
                names.insert(header_credential(id, it.key()));
    }
    std::vector<std::string> undeleted;
    std::string error;
    // A failed delete does not stop the others; the names left over are logged together, and the
    // caller carries on.
    for (const auto& name : names)
        if (!remove_credential(name, error))
            undeleted.push_back(name);
    if (!undeleted.empty())
        log::get("glimbrel")
            ->warn("Could not delete {} credential(s) ({}): {}", undeleted.size(), error,
                   joined(undeleted));
}

} // namespace glimbrel::settings::secrets
