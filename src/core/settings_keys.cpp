#include "core/settings_keys.h"

#include "core/user_folders.h"

#include <stdexcept>

namespace glimbrel::settings {
namespace {

using Json = Record;

bool is_boolean(const Json& v) {
    return v.is_boolean();
}
bool is_whole_number(const Json& v) {
    return v.is_number_integer();
}
// Below a screen's height a scrolling capture would end at once; far above, its picture
// would not fit in memory (32 bits per pixel).
bool is_scrolling_height(const Json& v) {
    return v.is_number_integer() && v.get<long long>() >= 1000 && v.get<long long>() <= 100000;
}
bool is_text(const Json& v) {
    return v.is_string();
}
bool is_text_or_null(const Json& v) {
    return v.is_string() || v.is_null();
}
bool is_filled_text(const Json& v) {
    return v.is_string() && !v.get_ref<const std::string&>().empty();
}
bool is_positive_number(const Json& v) {
    return v.is_number_integer() && v.get<long long>() > 0;
}
bool is_image_format(const Json& v) {
    return v == "png" || v == "jpg";
}
bool is_list(const Json& v) {
    return v.is_array();
}
bool is_map(const Json& v) {
    return v.is_object();
}

Json yes() {
    return true;
}
Json no() {
    return false;
}
Json zero() {
    return 0;
}
Json empty_text() {
    return "";
}
Json null() {
    return nullptr;
}
Json empty_list() {
    return Json::array();
}

Json default_hotkeys() {
    return Json::object(
        {{"region", "Ctrl+Alt+5"}, {"fullscreen", "Ctrl+Alt+6"}, {"upload_region", "Ctrl+Alt+7"}});
}

// The path's UTF-8 text comes as char8_t, which the JSON type does not take as a string, so its
// bytes are copied into a std::string unchanged.
Json desktop_folder() {
    const auto text = core::desktop_dir().u8string();
    return std::string(text.begin(), text.end());
}

Json default_file_name() {
    return "Glimbrel {date} {time}";
}

Json png() {
    return "png";
}
Json quality_92() {
    return 92;
}
Json fifty() {
    return 50;
}
Json five_hundred() {
    return 500;
}
Json height_30000() {
    return 30000;
}
Json free_tier() {
    return "free";
}

Json english() {
    return "eng";
}

Json default_dashboard() {
    return Json::object({{"url", ""}, {"api_key", ""}, {"share_url_base", ""}});
}

// install_id is empty until the first load makes one, and no empty one passes the check.
constexpr KeySpec TABLE[] = {
    {Key::upload_servers, "upload_servers", Type::list, empty_list, is_list},
    {Key::active_server_id, "active_server_id", Type::text_or_null, null, is_text_or_null},
    {Key::hotkeys, "hotkeys", Type::map, default_hotkeys, is_map},
    {Key::save_dir, "save_dir", Type::text, desktop_folder, is_text},
    {Key::image_format, "image_format", Type::text, png, is_image_format},
    {Key::jpeg_quality, "jpeg_quality", Type::whole_number, quality_92, is_whole_number},
    {Key::auto_copy_url, "auto_copy_url", Type::boolean, yes, is_boolean},
    {Key::auto_copy_screenshot, "auto_copy_screenshot", Type::boolean, yes, is_boolean},
    {Key::show_notifications, "show_notifications", Type::boolean, yes, is_boolean},
    {Key::start_minimized, "start_minimized", Type::boolean, yes, is_boolean},
    {Key::tutorial_completed, "tutorial_completed", Type::boolean, no, is_boolean},
    {Key::install_id, "install_id", Type::text, empty_text, is_filled_text},
    {Key::telemetry_enabled, "telemetry_enabled", Type::boolean, yes, is_boolean},
    {Key::check_updates, "check_updates", Type::boolean, yes, is_boolean},
    {Key::last_update_dismissed, "last_update_dismissed", Type::text, empty_text, is_text},
    {Key::account_cta_last_shown, "account_cta_last_shown", Type::whole_number, zero,
     is_whole_number},
    {Key::account_last_sync, "account_last_sync", Type::whole_number, zero, is_whole_number},
    {Key::account_cached_tier, "account_cached_tier", Type::text, free_tier, is_text},
    {Key::capture_include_own_windows, "capture_include_own_windows", Type::boolean, yes,
     is_boolean},
    {Key::auto_install_updates, "auto_install_updates", Type::boolean, yes, is_boolean},
    {Key::splash_completed, "splash_completed", Type::boolean, no, is_boolean},
    {Key::self_host_dashboard, "self_host_dashboard", Type::map, default_dashboard, is_map},
    {Key::recent_captures_limit, "recent_captures_limit", Type::whole_number, fifty,
     is_positive_number},
    {Key::recent_captures_max_mb, "recent_captures_max_mb", Type::whole_number, five_hundred,
     is_positive_number},
    {Key::take_selection_on_release, "take_selection_on_release", Type::boolean, yes, is_boolean},
    {Key::save_without_asking, "save_without_asking", Type::boolean, no, is_boolean},
    {Key::file_name_pattern, "file_name_pattern", Type::text, default_file_name, is_text},
    {Key::scrolling_max_height, "scrolling_max_height", Type::whole_number, height_30000,
     is_scrolling_height},
    // A Tesseract language name; one that is not installed reads as English.
    {Key::ocr_language, "ocr_language", Type::text, english, is_filled_text},
    {Key::redact_before_upload, "redact_before_upload", Type::boolean, no, is_boolean},
    // How many overlays have shown the one-line hint; it stops after the first few.
    {Key::overlay_hints_shown, "overlay_hints_shown", Type::whole_number, zero, is_whole_number},
};

// The table is indexed by Key.
constexpr bool in_key_order() {
    for (std::size_t i = 0; i < std::size(TABLE); ++i)
        if (static_cast<std::size_t>(TABLE[i].key) != i)
            return false;
    return true;
}
static_assert(in_key_order());
static_assert(std::size(TABLE) == static_cast<std::size_t>(Key::overlay_hints_shown) + 1);

// Judges the key and not the record: asking get_int for Key::hotkeys throws whatever the record
// holds, so a throw means a mistake in the calling code.
const KeySpec& typed(Key key, std::initializer_list<Type> types) {
    const KeySpec& row = spec(key);
    for (const Type type : types)
        if (row.type == type)
            return row;
    throw std::logic_error(std::string("settings key ") + row.name + " is of another type");
}

// The valid value or the default, for a key of one of `types`.
Json read(const Record& record, Key key, std::initializer_list<Type> types) {
    const KeySpec& row = typed(key, types);
    const Json* value = find_valid(record, key);
    // Both branches give a copy, so a caller may change the result without touching the record.
    return value ? *value : row.make_default();
}

} // namespace

std::span<const KeySpec> key_table() {
    return TABLE;
}

// There is no range check: the key must be one of the enumerators.
const KeySpec& spec(Key key) {
    return TABLE[static_cast<std::size_t>(key)];
}

// The pointer leads into `record`. An ordered_json object keeps its members in a vector, so adding
// or erasing a key can leave the pointer dangling.
const Record* find_valid(const Record& record, Key key) {
    if (!record.is_object())
        return nullptr;
    const KeySpec& row = spec(key);
    const auto it = record.find(row.name);
    return it != record.end() && row.valid(*it) ? &*it : nullptr;
}

Record* find_valid(Record& record, Key key) {
    // The const overload does the lookup; casting const away is allowed because the caller passed
    // a record it may change.
    return const_cast<Record*>(find_valid(std::as_const(record), key));
}

bool get_bool(const Record& record, Key key) {
    return read(record, key, {Type::boolean}).get<bool>();
}

long long get_int(const Record& record, Key key) {
    return read(record, key, {Type::whole_number}).get<long long>();
}

std::string get_text(const Record& record, Key key) {
    const Json value = read(record, key, {Type::text, Type::text_or_null});
    return value.is_string() ? value.get<std::string>() : std::string();
}

// A changed list or map has to be written back under its key, as add_server does.
Record get_value(const Record& record, Key key) {
    return read(record, key, {Type::list, Type::map});
}

// The default stands in for the whole map, not for single entries: with hotkeys {"region": "F1"},
// asking for "fullscreen" gives nothing, not "Ctrl+Alt+6".
std::optional<std::string> get_entry_text(const Record& record, Key key, const std::string& entry) {
    const Json map = read(record, key, {Type::map});
    const auto it = map.find(entry);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

void set(Record& record, Key key, Record value) {
    const KeySpec& row = spec(key);
    // Checked before the assignment, so a refused value leaves the record as it was.
    if (!row.valid(value))
        throw std::invalid_argument(std::string("not a valid value for settings key ") + row.name);
    record[row.name] = std::move(value);
}

} // namespace glimbrel::settings
