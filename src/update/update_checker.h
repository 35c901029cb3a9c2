// Finds out whether the web service offers a newer release of this build.
#pragma once

#include "update/release.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace glimbrel::update {

class UpdateChecker {
  public:
    // Called on the check's own thread with a release newer than the current version.
    using Callback = std::function<void(const Release& release)>;

    explicit UpdateChecker(std::string current_version, Callback callback = {});

    // Fetches the manifest on a new background thread and returns at once; a newer release
    // goes to the callback (or, without one, to the log). A failed fetch or a release that
    // is not newer reports nothing. False when no thread could be started.
    bool check() const;

    // The manifest, fetched on the calling thread, or nothing on any failure (transport,
    // error status, a body that is not a JSON object). Versions are not compared.
    std::optional<nlohmann::ordered_json> check_now() const;

  private:
    std::string current_version_;
    Callback callback_;
};

} // namespace glimbrel::update
