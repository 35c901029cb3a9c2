// Anonymous usage events: which action happened, the program's version, the operating
// system, the installation id and, at start, the screen set-up. Each event is sent on a
// short-lived thread of its own; track() returns at once, never retries and never reports
// a failure. Nothing is sent while telemetry_enabled is false. Logger "glimbrel.telemetry".
#pragma once

#include "core/settings.h"

#include <nlohmann/json.hpp>

#include <string>

namespace glimbrel::support {

class Telemetry {
  public:
    // Keeps `settings` (which must outlive it) and gives it an install_id when it has none;
    // saving the record is the caller's business.
    explicit Telemetry(settings::Record& settings);

    // Sends `event` with `metadata` (left out when empty) in the background. Call it on the
    // GUI thread: it reads the settings record there.
    void track(const std::string& event,
               const nlohmann::ordered_json& metadata = nlohmann::ordered_json::object());

    // The payload track() sends for `event` now.
    nlohmann::ordered_json payload(const std::string& event,
                                   const nlohmann::ordered_json& metadata) const;

  private:
    settings::Record& _settings;
};

} // namespace glimbrel::support
