// The connection test of a self-hosted dashboard: its health endpoint asked with the key.
#pragma once

#include "core/settings.h"

#include <chrono>
#include <string>

namespace glimbrel::settings_ui {

struct DashboardCheck {
    bool ok = false;
    std::string error; // ready to show; empty on success
    // The health answer when it was a JSON object (with "version", "storage_mb"), else {}.
    settings::Record body = settings::Record::object();
};

// GET <url>/api/health.php with X-Dashboard-Key. `url` without trailing slashes.
DashboardCheck check_dashboard(const std::string& url, const std::string& key,
                               std::chrono::seconds timeout = std::chrono::seconds(10));

} // namespace glimbrel::settings_ui
