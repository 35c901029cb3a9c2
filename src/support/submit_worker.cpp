/*
 * Sends one bug report to the service away from the caller's thread. run names the thread and
 * turns any standard exception into the failed signal, while _send collects the diagnostics,
 * builds the JSON body, posts it and reports the outcome. A run ends in either succeeded or
 * failed, except when it is abandoned during collection, which ends it silently.
 */
#include "support/submit_worker.h"

#include "account/service_call.h"
#include "account/token_store.h"
#include "core/build_info.h"
#include "core/logging.h"
#include "core/settings.h"
#include "core/worker_thread.h"
#include "net/json_body.h"
#include "net/transfer.h"
#include "support/service_endpoint.h"
#include "support/support_text.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

namespace glimbrel::support {
namespace {

// Takes the place of the full snapshot under the same "diagnostics" key when the user declines, so
// the body keeps its shape.
Payload opt_out_record() {
    return {{"opted_out", true},
            {"app", {{"version", APP_VERSION}}},
            {"submitted_at", iso_timestamp(std::chrono::system_clock::now(), TimeForm::local)}};
}

// Prefers the service's own words: a 422 with {"error": "Too long"} gives "Too long", while a
// missing, empty or non-string error gives "HTTP 422".
QString failure_message(const net::Result& result) {
    if (const auto body = net::parse_json(result).value; body && body->is_object()) {
        const auto error = body->find("error");
        if (error != body->end() && error->is_string() && !error->get<std::string>().empty())
            return QString::fromStdString(error->get<std::string>());
    }
    return QString("HTTP %1").arg(result.status);
}

// These kinds are shown as "Network error"; every other transfer failure becomes "Unexpected
// error".
bool is_network_failure(net::FailureKind kind) {
    return kind == net::FailureKind::timeout || kind == net::FailureKind::connection ||
           kind == net::FailureKind::tls;
}

} // namespace

SubmitWorker::SubmitWorker(BugReport report, UiSnapshot ui)
    : _report(std::move(report)), _ui(std::move(ui)) {
    // run reads this name back to name the thread.
    setObjectName("bug-report");
}

void SubmitWorker::run() {
    set_up_current_thread(objectName().toStdString());
    try {
        _send();
    } catch (const std::exception& e) {
        log::get("glimbrel.bug_report")->warn("Bug report failed: {}", log::describe(e));
        emit failed(QString("Unexpected error: ") + e.what());
    }
}

void SubmitWorker::_send() {
    emit progress("Collecting system info…");
    const Payload diagnostics = _report.include_diagnostics ? collect_all(_ui) : opt_out_record();
    // Collecting can take a while, so the flag is read once it is done and before anything is
    // sent.
    if (_abandoned)
        return;
    emit progress("Sending report…");

    std::string description = _report.description.toStdString();
    if (!_report.include_diagnostics)
        description += std::string("\n\n") + DECLINED_MARKER;
    Payload body = {{"user_description", description},
                    {"email", _report.email.toStdString()},
                    {"app_version", APP_VERSION},
                    {"severity", _report.severity.toStdString()},
                    {"diagnostics", diagnostics}};
    if (!_report.kind.isEmpty())
        body["kind"] = _report.kind.toStdString();
    std::optional<net::Request> request =
        support_request("POST", "/api/bug-reports", std::chrono::seconds(30));
    // This return comes before the token is loaded, so neither the report nor the account token
    // goes to an address support_request turned down.
    if (!request) {
        emit failed("Unexpected error: the service address is neither https nor this machine");
        return;
    }
    net::set_json_body(*request, body);
    // Signing in is optional: without a stored token the report goes out with no bearer header.
    if (const auto token = account::load_token(); token && !token->empty())
        account::add_bearer(*request, *token);
    // Loading the settings can throw; run then emits failed, and nothing has been sent yet.
    if (const std::string id = text_value(settings::load_settings(), "install_id"); !id.empty())
        request->headers.emplace_back("X-Install-ID", id);

    const net::Result result = net::perform(*request);
    // Not ok means the transfer itself failed and there is no status to judge; an HTTP error
    // arrives as an ok result and is caught by the 400 check.
    if (!result.ok()) {
        const QString details = QString::fromStdString(result.failure->message);
        emit failed(is_network_failure(result.failure->kind) ? "Network error: " + details
                                                             : "Unexpected error: " + details);
    } else if (result.status >= 400) {
        emit failed(failure_message(result));
    } else if (net::is_json_answer(result)) {
        // A JSON answer that is not an object, such as a list, yields an empty map, as does the
        // non-JSON answer below; both still count as success.
        emit succeeded(QJsonDocument::fromJson(QByteArray::fromStdString(result.body))
                           .object()
                           .toVariantMap());
    } else {
        emit succeeded({});
    }
}

} // namespace glimbrel::support
