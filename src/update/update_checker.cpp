/*
 * Gets the release manifest, either with a request from this process or by running a child that
 * prints it, and reports a release newer than the current version. Both ways give a JSON object or
 * nothing plus a failure text, so the code after them is the same. check() works on its own thread
 * and uses the child once a program has been set; check_now() makes the request itself on the
 * calling thread.
 */
#include "update/update_checker.h"

#include "core/build_info.h"
#include "core/logging.h"
#include "core/worker_thread.h"
#include "net/json_body.h"
#include "net/transfer.h"
#include "update/version.h"

#include <QProcess>

#include <cstdio>

namespace glimbrel::update {
namespace {

// The fetch's own 10 s, the child's start and a margin.
constexpr int CHILD_WAIT_MS = 20000;

// Empty means that check() fetches in this process. There is no lock, so the value has to be set
// before checks start.
std::string& background_program() {
    static std::string program;
    return program;
}

std::optional<nlohmann::ordered_json> fetch_manifest(std::string& failure) {
    net::Request request("GET", api_base() + MANIFEST_PATH);
    request.set_timeout(std::chrono::seconds(10));
    request.cross_origin = net::Request::CrossOrigin::follow_bare; // a public file
    const net::Result result = net::perform(request);
    // The status is tested before the body is parsed, so an error page is reported by its status
    // and not as bad JSON.
    if (result.failure)
        failure = result.failure->message;
    else if (result.status >= 400)
        failure = "HTTP " + std::to_string(result.status) + " " + result.reason;
    else if (auto manifest = net::parse_json(result); manifest.value && manifest.value->is_object())
        return manifest.value;
    else
        failure = manifest.value ? "the answer is not a JSON object" : manifest.error;
    return std::nullopt;
}

std::optional<nlohmann::ordered_json> fetch_in_child(const std::string& program,
                                                     std::string& failure) {
    QProcess child;
    child.start(QString::fromStdString(program), {MANIFEST_CHILD_ARGUMENT});
    // Also false when the program could not be started. The error text is taken before kill(),
    // which would bring an error of its own, and the short wait after it lets the child end before
    // `child` is destroyed.
    if (!child.waitForFinished(CHILD_WAIT_MS)) {
        failure = child.errorString().toStdString();
        child.kill();
        child.waitForFinished(1000);
        return std::nullopt;
    }
    // print_release_manifest ends with 1 and its reason on standard error, which becomes the
    // failure text here.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        failure = child.readAllStandardError().trimmed().toStdString();
        return std::nullopt;
    }
    // With exceptions turned off, text that is not JSON gives a discarded value, which the
    // is_object() test rejects like any other non-object.
    auto manifest =
        nlohmann::ordered_json::parse(child.readAllStandardOutput().toStdString(), nullptr, false);
    if (manifest.is_object())
        return manifest;
    failure = "the check's process printed no JSON object";
    return std::nullopt;
}

std::optional<nlohmann::ordered_json> logged(std::optional<nlohmann::ordered_json> manifest,
                                             const std::string& failure) {
    if (!manifest)
        log::get("glimbrel.updater")->debug("Update manifest fetch failed: {}", failure);
    return manifest;
}

} // namespace

void fetch_background_checks_in(std::string program) {
    background_program() = std::move(program);
}

int print_release_manifest() {
    std::string failure;
    const auto manifest = fetch_manifest(failure);
    if (!manifest) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    // Nothing but the JSON may go to standard output, since fetch_in_child parses all of it as one
    // value.
    std::fputs(manifest->dump().c_str(), stdout);
    return 0;
}

UpdateChecker::UpdateChecker(std::string current_version, Callback callback)
    : current_version_(std::move(current_version)), callback_(std::move(callback)) {}

std::optional<nlohmann::ordered_json> UpdateChecker::check_now() const {
    std::string failure;
    auto manifest = fetch_manifest(failure);
    return logged(std::move(manifest), failure);
}

bool UpdateChecker::check() const {
    // The thread gets copies of the version, the callback and the program, so it does not need the
    // UpdateChecker, which may be destroyed while the check still runs.
    return start_worker("update-check", [current = current_version_, callback = callback_,
                                         program = background_program()] {
        std::string failure;
        auto fetched = program.empty() ? fetch_manifest(failure) : fetch_in_child(program, failure);
        const auto manifest = logged(std::move(fetched), failure);
        if (!manifest)
            return;
        const Release release = read_release(*manifest);
        // A manifest without a record for this platform gives an empty version and ends here
        // without a report.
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
