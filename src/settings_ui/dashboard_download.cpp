#include "settings_ui/dashboard_download.h"

#include "account/token_store.h"
#include "core/build_info.h"
#include "core/user_folders.h"
#include "net/transfer.h"

#include <QTemporaryFile>

#include <array>
#include <fstream>
#include <string_view>

namespace glimbrel::settings_ui {

std::filesystem::path dashboard_package_path() {
    return core::downloads_dir() / "glimbrel-dashboard.zip";
}

std::filesystem::path dashboard_readme_path() {
    return core::downloads_dir() / "dashboard-package" / "README.html";
}

namespace {

// The package is tens of KiB; an answer past this is no package.
constexpr std::uint64_t MAX_PACKAGE_BYTES = 50 * 1024 * 1024;

// What is wrong with the complete download at `file`, or nothing when it is a zip archive.
std::optional<std::string> not_a_package(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<char, 4> head{};
    if (!in.read(head.data(), head.size()) || std::string_view(head.data(), 4) != "PK\x03\x04")
        return std::string("The server's answer is not a zip archive; the package was not saved");
    return std::nullopt;
}

std::optional<std::string> fetch_into(const std::filesystem::path& part, const std::string& token) {
    const std::string url = api_base() + "/api/vellary/dashboard-download";
    net::Request request("GET", url);
    request.headers.emplace_back("Authorization", "Bearer " + token);
    request.set_timeout(std::chrono::seconds(60));
    request.download_to = part;
    request.max_download = MAX_PACKAGE_BYTES;
    // The package may be handed out from a storage host; the sign-in stays here.
    request.cross_origin = net::Request::CrossOrigin::follow_bare;
    const net::Result result = net::perform(request);
    if (result.failure)
        return result.failure->message;
    if (result.status < 200 || result.status >= 300)
        return "HTTP " + std::to_string(result.status) +
               (result.reason.empty() ? "" : " " + result.reason) + " for url: " + url;
    return not_a_package(part);
}

} // namespace

std::optional<std::string> download_dashboard(const std::filesystem::path& target,
                                              const std::string& no_token_text) {
    const auto token = account::load_token();
    if (!token)
        return no_token_text;
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error)
        return "Cannot create " + target.parent_path().string() + ": " + error.message();

    // Beside the target, so the finished file takes its place in one rename and an older
    // package stays until then.
    QTemporaryFile part(QString::fromStdString(target.string() + ".XXXXXX.part"));
    if (!part.open())
        return "Cannot write in " + target.parent_path().string() + ": " +
               part.errorString().toStdString();
    part.close();
    const std::filesystem::path part_path = part.fileName().toStdString();
    if (auto failure = fetch_into(part_path, *token))
        return failure; // the temporary file goes with `part`
    std::filesystem::rename(part_path, target, error);
    if (error)
        return "Cannot save " + target.string() + ": " + error.message();
    part.setAutoRemove(false);
    return std::nullopt;
}

} // namespace glimbrel::settings_ui
