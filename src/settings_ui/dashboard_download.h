// The self-hosting package from the web service, saved as glimbrel-dashboard.zip in the
// user's download folder. Blocking; the account panel and the wizard run it on a worker.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace glimbrel::settings_ui {

// The package file in the download folder.
std::filesystem::path dashboard_package_path();
// The unpacked package's guide (dashboard-package/README.html in the download folder).
std::filesystem::path dashboard_readme_path();

// Streams the package to a temporary file beside `target` (its folder is made when missing)
// and, once it is complete, at most 50 MiB and a zip archive, renames it over an older file.
// Gives the failure's text, or nothing on success; `no_token_text` when signed out. A
// failure leaves the older file as it was and no partial one.
std::optional<std::string> download_dashboard(const std::filesystem::path& target,
                                              const std::string& no_token_text);

} // namespace glimbrel::settings_ui
