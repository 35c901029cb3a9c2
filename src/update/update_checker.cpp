#include "update/update_checker.h"

#include "core/build_info.h"
#include "core/logging.h"
#include "core/worker_thread.h"
#include "net/json_body.h"
#include "net/transfer.h"
#include "update/version.h"

namespace glimbrel::update {
namespace {

std::optional<nlohmann::ordered_json> fetch_manifest() {
    net::Request request("GET", api_base() + MANIFEST_PATH);
    request.set_timeout(std::chrono::seconds(10));
    request.cross_origin = net::Request::CrossOrigin::follow_bare; // a public file
    const net::Result result = net::perform(request);
    std::string failure;
    if (result.failure)
        failure = result.failure->message;
    else if (result.status >= 400)
        failure = "HTTP " + std::to_string(result.status) + " " + result.reason;
    else if (auto manifest = net::parse_json(result); manifest.value && manifest.value->is_object())
        return manifest.value;
    else
        failure = manifest.value ? "the answer is not a JSON object" : manifest.error;
    log::get("glimbrel.updater")->debug("Update manifest fetch failed: {}", failure);
    return std::nullopt;
}

} // namespace

UpdateChecker::UpdateChecker(std::string current_version, Callback callback)
    : current_version_(std::move(current_version)), callback_(std::move(callback)) {}

std::optional<nlohmann::ordered_json> UpdateChecker::check_now() const {
    return fetch_manifest();
}

bool UpdateChecker::check() const {
    return start_worker("update-check", [current = current_version_, callback = callback_] {
        const auto manifest = fetch_manifest();
        if (!manifest)
            return;
        const Release release = read_release(*manifest);
        if (release.version.empty() || !is_newer(release.version, current))
            return;
        if (callback)
            callback(release);
        else
            log::get("glimbrel.updater")
                ->info("Update available: {} (current {})", release.version, current);
    });
}

} // namespace glimbrel::update
