/*
 * Turns the wizard's two answers into settings: a dashboard record and a matching upload server
 * entry, written together in one save.
 */
#include "settings_ui/self_host_config.h"

#include "core/settings_keys.h"

namespace glimbrel::settings_ui {

settings::Record self_host_entry(const SelfHostConfig& config) {
    settings::Record entry = settings::Record::object();
    entry["id"] = SELF_HOST_ID;
    entry["name"] = "My Dashboard (Self-Host)";
    entry["type"] = "http";
    entry["upload_url"] = config.url + "/api/upload.php";
    entry["field_name"] = "file";
    // The nested braces make an object with one member, the header name mapped to the key.
    entry["headers"] = {{"X-Dashboard-Key", config.api_key}};
    entry["response_url_key"] = "url";
    entry["url_prefix"] = config.url + "/files";
    return entry;
}

void save_self_host(const SelfHostConfig& config, bool use_as_default) {
    using settings::Key;
    settings::Record record = settings::load_settings();
    settings::Record dashboard = settings::Record::object();
    dashboard["url"] = config.url;
    dashboard["api_key"] = config.api_key;
    dashboard["share_url_base"] = config.url + "/files";
    settings::set(record, Key::self_host_dashboard, dashboard);

    // The list is rebuilt without the old entry, so running the wizard again doesn't add a
    // duplicate. Entries that are not objects or have no id are kept as they are.
    settings::Record servers = settings::Record::array();
    for (const auto& entry : settings::get_value(record, Key::upload_servers))
        if (!(entry.is_object() && entry.contains("id") && entry["id"] == SELF_HOST_ID))
            servers.push_back(entry);
    servers.push_back(self_host_entry(config));
    settings::set(record, Key::upload_servers, servers);
    // When not asked, the active server stays whatever it was, even if that is already this one.
    if (use_as_default)
        settings::set(record, Key::active_server_id, SELF_HOST_ID);
    settings::save_settings(record);
}

} // namespace glimbrel::settings_ui
