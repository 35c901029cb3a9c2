/*
 * Asks a dashboard for its health and turns each outcome into a verdict with a text to show.
 * Transport failures are sorted out first, then the HTTP status, then the shape of the JSON, so
 * each step can rely on those before it.
 */
#include "settings_ui/dashboard_connection.h"

#include "net/json_body.h"
#include "net/transfer.h"

namespace glimbrel::settings_ui {
namespace {

DashboardCheck failed(std::string error) {
    return {false, std::move(error), settings::Record::object()};
}

// Only the boolean true counts as success; {"ok": 1} fails. {"ok": false, "error": "Disk full"}
// gives "Disk full", while an empty or non-text error leaves the general text. The body is kept in
// either case.
DashboardCheck classify_json(const settings::Record& body) {
    if (body.contains("ok") && body["ok"] == true)
        return {true, {}, body};
    std::string error = "Unexpected response";
    if (body.contains("error") && body["error"].is_string() &&
        !body["error"].get<std::string>().empty())
        error = body["error"].get<std::string>();
    return {false, error, body};
}

} // namespace

DashboardCheck check_dashboard(const std::string& url, const std::string& key,
                               std::chrono::seconds timeout) {
    net::Request request("GET", url + "/api/health.php");
    request.headers.emplace_back("X-Dashboard-Key", key);
    request.set_timeout(timeout);
    const net::Result result = net::perform(request);
    if (result.failure) {
        if (result.failure->kind == net::FailureKind::timeout)
            return failed("Timed out. Is the URL correct? Is your site online?");
        return failed("Couldn't reach your server (" + result.failure->message + ")");
    }
    if (result.status == 401)
        return failed("Secret key is incorrect. Check your config.php.");
    if (result.status == 404)
        return failed("api/health.php not found. Did you upload all the files?");
    // Anything but 200 fails, even another success status such as 204.
    if (result.status != 200)
        return failed("Server returned HTTP " + std::to_string(result.status));
    // Through the nesting bound: a deep answer would overflow the stack when it is copied.
    const core::ParsedJson parsed = net::parse_json(result);
    if (parsed.problem == core::ParsedJson::Problem::too_deep)
        return failed("Couldn't read your server's answer (" + parsed.error + ")");
    // An array or a number is valid JSON too, but classify_json() looks members up by name.
    if (!parsed.value || !parsed.value->is_object())
        return failed("Couldn't reach your server (the answer is not a JSON object)");
    return classify_json(*parsed.value);
}

} // namespace glimbrel::settings_ui
