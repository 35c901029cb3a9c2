// What the self-host wizard stores: the dashboard's address and key, and an upload server
// entry ("self_host") that posts screenshots to the dashboard's upload endpoint.
#pragma once

#include "core/settings.h"

#include <string>

namespace glimbrel::settings_ui {

inline constexpr const char* SELF_HOST_ID = "self_host";

struct SelfHostConfig {
    std::string url;     // trimmed, without trailing slashes
    std::string api_key; // trimmed
};

// The http server entry for the dashboard.
settings::Record self_host_entry(const SelfHostConfig& config);

// Loads the settings afresh, sets `self_host_dashboard`, replaces any "self_host" entry by
// a new one at the end of the list, makes it active when asked, and saves. Throws as
// save_settings does.
void save_self_host(const SelfHostConfig& config, bool use_as_default);

} // namespace glimbrel::settings_ui
