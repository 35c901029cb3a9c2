// The keys of the settings record as one table: each key's name, type, default and validity
// check. Readers go through the typed accessors, which give the key's default for a value
// that is absent or fails the check (a hand-edited file, an older version's value), so no
// reader checks the record on its own.
#pragma once

#include "core/settings.h"

#include <optional>
#include <span>
#include <string>

namespace glimbrel::settings {

// In the order of the defaults table, which is also the order they lead the file in.
enum class Key {
    upload_servers,
    active_server_id,
    hotkeys,
    save_dir,
    image_format,
    jpeg_quality,
    auto_copy_url,
    auto_copy_screenshot,
    show_notifications,
    start_minimized,
    tutorial_completed,
    install_id,
    telemetry_enabled,
    check_updates,
    last_update_dismissed,
    account_cta_last_shown,
    account_last_sync,
    account_cached_tier,
    capture_include_own_windows,
    auto_install_updates,
    splash_completed,
    self_host_dashboard,
    recent_captures_limit,
    recent_captures_max_mb,
    take_selection_on_release,
    save_without_asking,
    file_name_pattern,
    scrolling_max_height,
    ocr_language,
    redact_before_upload,
    overlay_hints_shown,
};

enum class Type { boolean, whole_number, text, text_or_null, list, map };

struct KeySpec {
    Key key;
    const char* name;
    Type type;
    Record (*make_default)(); // a fresh value on every call
    bool (*valid)(const Record& value);
};

// Every key, in Key order.
std::span<const KeySpec> key_table();
const KeySpec& spec(Key key);
inline const char* name(Key key) {
    return spec(key).name;
}

// The key's value in `record` when it is there and passes the check; null otherwise.
const Record* find_valid(const Record& record, Key key);
Record* find_valid(Record& record, Key key);

// The key's value when valid, else its default. Each throws std::logic_error for a key of
// another type.
bool get_bool(const Record& record, Key key);
long long get_int(const Record& record, Key key);
std::string get_text(const Record& record, Key key); // text keys; null reads as ""
Record get_value(const Record& record, Key key);     // lists and maps
// The text under `entry` of a map key (`hotkeys`, `self_host_dashboard`): nothing when that
// entry is not a text.
std::optional<std::string> get_entry_text(const Record& record, Key key, const std::string& entry);

// Throws std::invalid_argument when `value` fails the key's check.
void set(Record& record, Key key, Record value);

} // namespace glimbrel::settings
