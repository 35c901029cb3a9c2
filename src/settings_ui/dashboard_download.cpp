#include "settings_ui/dashboard_download.h"

#include "account/token_store.h"
#include "core/build_info.h"
#include "core/user_folders.h"
#include "net/transfer.h"

namespace glimbrel::settings_ui {

std::filesystem::path dashboard_package_path() {
    return core::downloads_dir() / "glimbrel-dashboard.zip";
}

std::filesystem::path dashboard_readme_path() {
    return core::downloads_dir() / "dashboard-package" / "README.html";
}

std::optional<std::string> download_dashboard(const std::filesystem::path& target,
                                              const std::string& no_token_text) {
    const auto token = account::load_token();
    if (!token)
        return no_token_text;
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error)
        return "Cannot create " + target.parent_path().string() + ": " + error.message();

    const std::string url = api_base() + "/api/vellary/dashboard-download";
    net::Request request("GET", url);
    request.headers.emplace_back("Authorization", "Bearer " + *token);
    request.set_timeout(std::chrono::seconds(60));
    request.download_to = target;
    // The package may be handed out from a storage host; the sign-in stays here.
    request.cross_origin = net::Request::CrossOrigin::follow_bare;
    const net::Result result = net::perform(request);
    if (result.failure)
        return result.failure->message;
    if (result.status < 200 || result.status >= 300)
        return "HTTP " + std::to_string(result.status) +
               (result.reason.empty() ? "" : " " + result.reason) + " for url: " + url;
    return std::nullopt;
}

} // namespace glimbrel::settings_ui
