/*
 * Gathers the report's facts about the program itself. Settings are loaded once into a
 * LoadedSettings, whose error text decides whether app_section writes the settings fields or only
 * load_error. network_section needs none of that: it makes a blocking request and a name lookup,
 * and writes their failures into its result as values.
 */
#include "support/program_sections.h"

#include "account/service_call.h"
#include "core/build_info.h"
#include "core/logging.h"
#include "core/settings.h"
#include "net/transfer.h"
#include "platform/sockets.h"
#include "support/redaction.h"
#include "support/session_counters.h"
#include "support/support_text.h"

#include <QCoreApplication>
#include <QUrl>

#include <chrono>
#include <system_error>

namespace glimbrel::support {
namespace {

constexpr std::size_t ERROR_TEXT_CHARS = 200;

// Paths often run through the user's home folder, so each one passes through here before it enters
// the section.
std::string masked(const std::filesystem::path& path) {
    return _mask_username(path.string());
}

} // namespace

std::filesystem::path log_path() {
    return settings::user_dir() / log::LOG_FILE_NAME;
}

// A settings file that fails to load must not stop the report, so the exception becomes a short
// text beside a null record.
LoadedSettings load_settings_for_report() {
    try {
        return {settings::load_settings(), {}};
    } catch (const std::exception& e) {
        return {nlohmann::ordered_json(), cut_chars(e.what(), ERROR_TEXT_CHARS)};
    }
}

Payload app_section(const LoadedSettings& settings) {
    Payload app = {{"version", APP_VERSION}, {"settings_path", masked(settings::settings_path())}};
    // An empty error means the record is usable. The record still holds its secrets, so only the
    // sanitised copy goes in whole; the other two fields are picked by name.
    if (settings.error.empty()) {
        app["settings"] = sanitize_settings(settings.record);
        app["install_id"] = text_value(settings.record, "install_id");
        const std::string tier = text_value(settings.record, "account_cached_tier");
        app["tier"] = tier.empty() ? "free" : tier;
    } else {
        app["load_error"] = settings.error;
    }
    // Without an application object the path stays empty, and so do both fields made from it.
    const std::filesystem::path exe = QCoreApplication::instance()
                                          ? QCoreApplication::applicationFilePath().toStdString()
                                          : std::string();
    app["exe_path"] = masked(exe);
    app["install_path"] = masked(exe.parent_path());
    app["uptime_seconds"] = session_uptime_seconds();
    const std::filesystem::path log = log_path();
    app["log_path"] = masked(log);
    std::error_code ignored;
    const auto size = std::filesystem::file_size(log, ignored);
    // file_size reports a missing log through the error code instead of throwing; the size then
    // reads 0.
    app["log_size_bytes"] = ignored ? 0 : size;
    return app;
}

Payload network_section() {
    Payload network = Payload::object();
    net::Request request =
        account::service_request("GET", "/api/releases/latest", std::chrono::seconds(4));
    const auto start = std::chrono::steady_clock::now();
    const net::Result result = net::perform(request);
    const auto took = std::chrono::steady_clock::now() - start;
    if (result.ok()) {
        // Any answer below 500 counts as reachable: a 404 gives true, a 503 gives false, and both
        // still record status and latency.
        network["glimbrel_reachable"] = result.status < 500;
        network["glimbrel_status"] = result.status;
        network["glimbrel_latency_ms"] =
            std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    } else {
        network["glimbrel_reachable"] = false;
        network["glimbrel_error"] = cut_chars(result.failure->message, ERROR_TEXT_CHARS);
    }
    const std::string host = QUrl(QString::fromStdString(api_base())).host().toStdString();
    const auto address = platform::resolve_ipv4(host);
    // A host that does not resolve is written as null, so the key is present either way.
    network["dns_glimbrel"] = address ? Payload(*address) : Payload();
    return network;
}

} // namespace glimbrel::support
