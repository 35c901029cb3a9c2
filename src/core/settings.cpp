#include "core/settings.h"

#include "core/atomic_file.h"
#include "core/build_info.h"
#include "core/file_read.h"
#include "core/logging.h"
#include "core/settings_file_format.h"
#include "core/settings_keys.h"
#include "core/settings_secrets.h"
#include "core/user_folders.h"

#include <QUuid>

#include <algorithm>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace glimbrel::settings {
namespace {

using Json = nlohmann::ordered_json;

// Far above any real settings file; a file beyond it is no settings file.
constexpr std::uintmax_t MAX_SETTINGS_BYTES = 8 << 20;

// Serialises loads, saves and credential-store calls. Recursive because a load saves the new
// install id while it holds the lock, and remove_server saves after deleting credentials.
std::recursive_mutex& store_lock() {
    static std::recursive_mutex instance;
    return instance;
}

// What this run learnt about the file; guarded by store_lock().
struct RunState {
    // Made once per run when the file has none, so a file that cannot be saved still gives
    // one id to every load.
    std::string install_id;
    std::optional<std::string> save_failure; // the first one of the run
    std::function<void(const std::string&)> on_save_failure;
};

RunState& run_state() {
    static RunState instance;
    return instance;
}

// The failure's own text, without what the library wraps around it: "filesystem error: "
// before, ": <error code's text>" and " [path]" after.
std::string failure_reason(const std::filesystem::filesystem_error& e) {
    std::string text = e.what();
    for (const std::string& suffix : {" [" + e.path1().string() + "]", ": " + e.code().message()})
        if (text.ends_with(suffix))
            text.erase(text.size() - suffix.size());
    const std::string prefix = "filesystem error: ";
    if (text.starts_with(prefix))
        text.erase(0, prefix.size());
    return text;
}

void note_save_failure(const std::filesystem::filesystem_error& e) {
    RunState& run = run_state();
    if (run.save_failure)
        return;
    run.save_failure = failure_reason(e);
    if (run.on_save_failure)
        run.on_save_failure(*run.save_failure);
}

std::string utf8(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string new_uuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
}

bool is_unset(const Json& value) {
    return value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty());
}

bool has_id(const Json& entry, const Json& id) {
    if (!entry.is_object())
        return false;
    const auto it = entry.find("id");
    return it != entry.end() && *it == id;
}

// Keys of the defaults table first, in table order, then the others in record order.
Json in_file_order(const Json& record) {
    Json ordered = Json::object();
    for (const KeySpec& row : key_table())
        if (const auto it = record.find(row.name); it != record.end())
            ordered[row.name] = *it;
    for (auto it = record.begin(); it != record.end(); ++it)
        if (!ordered.contains(it.key()))
            ordered[it.key()] = *it;
    return ordered;
}

// A file that does not load is about to be replaced by the defaults: keep the user's hand
// edits beside it instead of losing them.
void keep_broken_file(const std::filesystem::path& path) {
    auto backup = path;
    backup += ".bad";
    std::error_code error;
    std::filesystem::rename(path, backup, error);
    const auto logger = log::get("glimbrel");
    if (error)
        logger->warn("settings.json does not load and could not be kept as {}: {}", utf8(backup),
                     error.message());
    else
        logger->warn("settings.json does not load; kept it as {} and started from the defaults",
                     utf8(backup));
}

std::string unused_server_id(const Json& servers) {
    const auto taken = [&](const std::string& id) {
        for (const auto& existing : servers)
            if (has_id(existing, id))
                return true;
        return false;
    };
    std::string id;
    do
        id = new_uuid().substr(0, 8);
    while (taken(id));
    return id;
}

// An entry without an id (written by hand, say) has no place for its secrets in the store;
// true when one was given.
bool give_servers_ids(Json& servers) {
    bool given = false;
    for (auto& entry : servers) {
        if (!entry.is_object())
            continue;
        const auto it = entry.find("id");
        if (it != entry.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
            continue;
        entry["id"] = unused_server_id(servers);
        given = true;
    }
    return given;
}

void _ensure_builtin_server(Json& record) {
    Json servers = Json::array();
    servers.push_back(builtin_server_entry());
    for (auto& entry : record[name(Key::upload_servers)])
        if (!has_id(entry, BUILTIN_SERVER_ID))
            servers.push_back(std::move(entry));
    record[name(Key::upload_servers)] = std::move(servers);
    auto& active = record[name(Key::active_server_id)];
    if (is_unset(active) || active == BUILTIN_SERVER_ID)
        active = BUILTIN_SERVER_ID;
}

} // namespace

std::filesystem::path user_dir() {
    static const std::filesystem::path dir = core::user_data_root() / "Glimbrel";
    // A folder that cannot be made shows as the failure of the write that needs it.
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

std::filesystem::path settings_path() {
    return user_dir() / "settings.json";
}

Record default_settings() {
    Json defaults = Json::object();
    for (const KeySpec& row : key_table())
        defaults[row.name] = row.make_default();
    return defaults;
}

Record builtin_server_entry() {
    // A build without an upload key sends no key header at all, not an empty one.
    Json headers = Json::object();
    if (*upload_key())
        headers["X-Upload-Key"] = upload_key();
    Json entry = Json::object();
    entry["id"] = BUILTIN_SERVER_ID;
    entry["name"] = "Glimbrel Cloud";
    entry["type"] = "http";
    entry["upload_url"] = api_base() + "/files/upload";
    entry["field_name"] = "file";
    entry["headers"] = std::move(headers);
    entry["response_url_key"] = "url";
    entry["url_prefix"] = api_base() + "/files";
    return entry;
}

namespace {

Record load(bool ask_store) {
    std::lock_guard lock(store_lock());
    Json record = default_settings();
    const auto path = settings_path();
    const core::FileRead read = core::read_regular_file(path, MAX_SETTINGS_BYTES);
    std::optional<Json> file = read.bytes ? parse_settings_file(*read.bytes) : std::nullopt;
    if (file) {
        for (auto it = file->begin(); it != file->end(); ++it)
            record[it.key()] = std::move(*it);
    } else if (read.problem != core::FileRead::Problem::missing) {
        keep_broken_file(path);
    }

    // The secrets and the built-in entry below need these two in shape.
    for (const Key key : {Key::self_host_dashboard, Key::upload_servers})
        if (!find_valid(record, key))
            record[name(key)] = spec(key).make_default();

    bool changed = give_servers_ids(record[name(Key::upload_servers)]);
    // Before any save, so that a save never finds a stored secret still empty and deletes it.
    if (ask_store)
        secrets::fill_from_store(record);
    else
        secrets::fill_from_known(record);

    RunState& run = run_state();
    if (!find_valid(record, Key::install_id)) {
        if (run.install_id.empty())
            run.install_id = new_uuid();
        record[name(Key::install_id)] = run.install_id;
        changed = true;
    }
    if (changed) {
        // A file that cannot be saved is told about once, not at every load.
        const bool failed_before = run.save_failure.has_value();
        try {
            save_settings(record);
        } catch (const std::exception& e) {
            if (!failed_before)
                log::get("glimbrel")
                    ->warn("Could not save the new install id or server ids: {}", log::describe(e));
        }
    }

    _ensure_builtin_server(record);
    return record;
}

} // namespace

Record load_settings() {
    return load(true);
}

Record load_settings_without_secrets() {
    return load(false);
}

void save_settings(const Record& record) {
    if (!record.is_object())
        throw std::runtime_error("the settings record is not a map");
    std::lock_guard lock(store_lock());
    Json copy = in_file_order(record);
    secrets::move_to_store(copy);
    try {
        core::write_file_atomically(settings_path(), format_settings_file(copy));
    } catch (const std::filesystem::filesystem_error& e) {
        note_save_failure(e);
        throw;
    }
}

std::size_t secrets_left_unstored() {
    return secrets::left_unstored_by_last_save();
}

bool keep_secrets_on_this_computer() {
    std::lock_guard lock(store_lock());
    if (!secrets::agree_to_local_keeping())
        return false;
    save_settings(load_settings());
    return secrets_left_unstored() == 0;
}

void set_local_seal(std::function<std::optional<std::string>(const std::string&)> seal,
                    std::function<std::optional<std::string>(const std::string&)> unseal) {
    std::lock_guard lock(store_lock());
    secrets::set_local_seal({std::move(seal), std::move(unseal)});
}

void on_save_failure(std::function<void(const std::string& reason)> notify) {
    std::lock_guard lock(store_lock());
    RunState& run = run_state();
    run.on_save_failure = std::move(notify);
    if (run.on_save_failure && run.save_failure)
        run.on_save_failure(*run.save_failure);
}

std::string add_server(Record& record, Record& entry) {
    if (!entry.is_object())
        throw std::invalid_argument("a server entry must be a map");
    Json servers = get_value(record, Key::upload_servers);
    const std::string id = unused_server_id(servers);
    entry["id"] = id;
    servers.push_back(entry);
    record[name(Key::upload_servers)] = std::move(servers);
    if (is_unset(record[name(Key::active_server_id)]))
        record[name(Key::active_server_id)] = id;
    save_settings(record);
    return id;
}

void remove_server(Record& record, const std::string& id) {
    std::lock_guard lock(store_lock());
    Json kept = Json::array();
    if (Json* servers = find_valid(record, Key::upload_servers)) {
        for (auto& entry : *servers) {
            if (has_id(entry, id))
                secrets::forget_server(entry);
            else
                kept.push_back(std::move(entry));
        }
    }
    auto& active = record[name(Key::active_server_id)];
    if (active == id) {
        const bool first_has_id = !kept.empty() && kept[0].is_object() && kept[0].contains("id");
        active = first_has_id ? kept[0]["id"] : Json();
    }
    record[name(Key::upload_servers)] = std::move(kept);
    save_settings(record);
}

void replace_server(Record& record, Record entry) {
    std::lock_guard lock(store_lock());
    Json servers = get_value(record, Key::upload_servers);
    std::optional<Record> replaced;
    const auto same = std::find_if(servers.begin(), servers.end(), [&](const Json& existing) {
        return entry.contains("id") && has_id(existing, entry["id"]);
    });
    if (same != servers.end()) {
        replaced = std::exchange(*same, entry);
    } else {
        servers.push_back(entry);
    }
    record[name(Key::upload_servers)] = std::move(servers);
    save_settings(record);
    if (replaced)
        secrets::forget_server(*replaced, &entry);
}

std::optional<Record> get_active_server(const Record& record) {
    const Json* active = find_valid(record, Key::active_server_id);
    const Json* servers = find_valid(record, Key::upload_servers);
    if (!active || is_unset(*active) || !servers)
        return std::nullopt;
    for (const auto& entry : *servers)
        if (has_id(entry, *active))
            return entry;
    return std::nullopt;
}

} // namespace glimbrel::settings
