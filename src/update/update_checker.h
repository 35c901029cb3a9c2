// Finds out whether the web service offers a newer release of this build.
#pragma once

#include "update/release.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace glimbrel::update {

// The argument that makes the program print the release manifest and end. The start-up check
// runs the program's own file so: the TLS stack's initialisation leaves several MB resident
// for good, which the tray process then never carries when nothing else needs the network.
inline constexpr const char* MANIFEST_CHILD_ARGUMENT = "--print-release-manifest";

// From now on, background checks run `program` (this program's own file) with that argument
// instead of fetching on their own thread. Called at start, before the first check.
void fetch_background_checks_in(std::string program);

// The child's side: the manifest as JSON on standard output and 0, or the failure on standard
// error and 1.
int print_release_manifest();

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
