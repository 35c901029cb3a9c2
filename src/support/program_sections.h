// The sections of the diagnostics snapshot about this program's own state: its settings and
// files, the service's reachability and the screens it runs on.
#pragma once

#include "support/diagnostics.h"

#include <filesystem>

namespace glimbrel::support {

std::filesystem::path log_path();

// The settings as loaded, secrets included, or the failure's text when loading failed.
struct LoadedSettings {
    nlohmann::ordered_json record;
    std::string error;
};
LoadedSettings load_settings_for_report();

// version, settings_path, the sanitised settings, install_id and tier (or load_error), and
// the program's and log's paths, sizes and uptime.
Payload app_section(const LoadedSettings& settings);

// GET of the release endpoint (4 s) and the service host's IPv4 address.
Payload network_section();

} // namespace glimbrel::support
