/*
 * Builds usage events and posts them from background threads. track() checks the setting and
 * builds the payload on the calling thread, then hands the finished JSON to a worker that calls
 * send(), so the worker does not touch the settings record. Failures end there, without a retry.
 */
#include "support/telemetry.h"

#include "core/build_info.h"
#include "core/worker_thread.h"
#include "net/json_body.h"
#include "net/transfer.h"
#include "support/service_endpoint.h"
#include "support/support_text.h"
#include "support/system_sections.h"

#include <QGuiApplication>
#include <QScreen>
#include <QUuid>

namespace glimbrel::support {
namespace {

// Events are on unless the setting is a boolean false: a missing key or a value of another type,
// such as the text "false", counts as on.
bool enabled(const settings::Record& record) {
    const auto it = record.find("telemetry_enabled");
    return it == record.end() || !it->is_boolean() || it->get<bool>();
}

// Screens can be queried only with a QGuiApplication; under a plain QCoreApplication, or with no
// application object, both fields are left out.
void add_screens(nlohmann::ordered_json& payload) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    payload["screen_count"] = QGuiApplication::screens().size();
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        const QSize size = primary->geometry().size();
        payload["screen_resolution"] =
            std::to_string(size.width()) + "x" + std::to_string(size.height());
    }
}

// Runs on the worker thread and blocks until the transfer ends. The result of perform() is dropped
// on purpose, as nobody waits for it.
void send(const nlohmann::ordered_json& payload) {
    std::optional<net::Request> request =
        support_request("POST", "/api/telemetry", std::chrono::seconds(5));
    if (!request)
        return;
    net::set_json_body(*request, payload);
    net::perform(*request);
}

} // namespace

// Writes the new id straight into the caller's record, so it lasts beyond this run only if that
// record is saved.
Telemetry::Telemetry(settings::Record& settings) : _settings(settings) {
    if (text_value(_settings, "install_id").empty())
        _settings["install_id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// Does not look at telemetry_enabled; only track() does. "unknown" covers an id that was removed
// from the record after construction.
nlohmann::ordered_json Telemetry::payload(const std::string& event,
                                          const nlohmann::ordered_json& metadata) const {
    const OsIdentity os = os_identity();
    const std::string install_id = text_value(_settings, "install_id");
    nlohmann::ordered_json payload = {
        {"event", event},
        {"app_version", APP_VERSION},
        {"os", os.name + " " + os.release},
        {"install_id", install_id.empty() ? "unknown" : install_id},
        {"timestamp", iso_timestamp(std::chrono::system_clock::now(), TimeForm::utc)}};
    if (metadata.is_object() && !metadata.empty())
        payload["metadata"] = metadata;
    if (event == "app_start") {
        // A failure while reading the screens must not cost the whole event.
        try {
            add_screens(payload);
        } catch (const std::exception&) {
            // The screen fields are optional.
        }
    }
    return payload;
}

void Telemetry::track(const std::string& event, const nlohmann::ordered_json& metadata) {
    if (!enabled(_settings))
        return;
    // The capture calls payload() now, before the thread starts, so the timestamp is that of the
    // event and the worker owns its copy.
    start_worker("telemetry", [body = payload(event, metadata)] {
        try {
            send(body);
        } catch (const std::exception&) {
            // Usage events fail in silence.
        }
    });
}

} // namespace glimbrel::support
