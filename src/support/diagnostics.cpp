/*
 * Collects the diagnostics snapshot as one JSON object, section by section, and removes secrets
 * from it as the last step. GUI state is read separately on the GUI thread and passed in, so that
 * the rest can run on a worker. Most sections run through a guard that swaps a thrown exception
 * for an empty value. A compact summary can be drawn from a finished snapshot, and two text
 * helpers hash a string and mask the user's name in paths.
 */
#include "support/diagnostics.h"

#include "account/token_store.h"
#include "core/logging.h"
#include "support/log_reading.h"
#include "support/program_sections.h"
#include "support/redaction.h"
#include "support/session_counters.h"
#include "support/support_text.h"
#include "support/system_sections.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QThread>

#include <cstdlib>
#include <functional>

namespace glimbrel::support {
namespace {

// One probe: whatever escapes it becomes its empty value.
Payload guarded(const char* name, const std::function<Payload()>& probe, Payload fallback) {
    // The fallback is built by the caller before the probe runs, so a probe that throws halfway
    // leaves no partial section behind.
    try {
        return probe();
    } catch (const std::exception& e) {
        log::get("glimbrel.diagnostics")->debug("{} probe failed: {}", name, log::describe(e));
    } catch (...) {
        // Something thrown that isn't a std::exception carries no message to describe, so only the
        // probe's name is logged.
        log::get("glimbrel.diagnostics")->debug("{} probe failed", name);
    }
    return fallback;
}

// False as well when no application object exists, since then there is no GUI thread to compare
// with.
bool on_gui_thread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Width and height are in Qt's device-independent pixels; multiplied by device_pixel_ratio they
// give physical ones, so 1920 at a ratio of 2 is 3840.
Payload monitor(const QScreen* screen, bool primary) {
    const QRect g = screen->geometry();
    return {{"name", screen->name().toStdString()},
            {"width", g.width()},
            {"height", g.height()},
            {"x", g.x()},
            {"y", g.y()},
            {"dpi", qRound(screen->logicalDotsPerInch())},
            {"device_pixel_ratio", screen->devicePixelRatio()},
            {"refresh_hz", screen->refreshRate()},
            {"primary", primary}};
}

// Tells whether a name stops at this character. Dots, dashes and letters aren't in the set, so a
// folder such as "ann.old" doesn't count as the user "ann".
bool is_user_name_end(char c) {
    static constexpr std::string_view ENDS = "/\\\"'`:;,)]}> \t\r\n";
    return ENDS.find(c) != std::string_view::npos;
}

// A variable that is set but empty is skipped, so USER still gets its turn after an empty
// USERNAME.
std::string user_name() {
    for (const char* variable : {"USERNAME", "USER"})
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    return {};
}

} // namespace

UiSnapshot take_ui_snapshot() {
    UiSnapshot ui;
    ui.display = guarded(
        "display",
        [] {
            // A program with only a QCoreApplication has no screens to ask for, so the section
            // stays an empty object.
            if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                return Payload::object();
            Payload monitors = Payload::array();
            const QScreen* primary = QGuiApplication::primaryScreen();
            for (const QScreen* screen : QGuiApplication::screens())
                monitors.push_back(monitor(screen, screen == primary));
            return Payload{{"monitors", monitors}};
        },
        Payload::object());
    // Styles belong to QApplication; with a plainer application object the name stays empty.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::style())
        ui.style = QApplication::style()->objectName().toStdString();
    return ui;
}

Payload collect_all() {
    return collect_all(on_gui_thread() ? take_ui_snapshot() : UiSnapshot{});
}

Payload collect_all(const UiSnapshot& ui) {
    // Read once and used twice, so that the error blocks are found in the same text that is sent
    // as the log tail.
    const std::string tail = guarded(
                                 "log_tail", [] { return Payload(read_log_tail(log_path())); }, "")
                                 .get<std::string>();
    // Loaded once for both the app section and the list of secrets to remove, so the two rest on
    // the same record.
    const LoadedSettings settings = load_settings_for_report();
    Payload payload = {{"submitted_at", iso_timestamp(std::chrono::system_clock::now(),
                                                      TimeForm::local_with_offset)}};
    payload["system"] = guarded("system", system_section, Payload::object());
    // The fallback keeps the three keys with empty strings, so a failed probe leaves the section's
    // shape intact.
    payload["os"] =
        guarded("os", os_section, Payload{{"name", ""}, {"version", ""}, {"release", ""}});
    payload["windows"] = guarded("windows", windows_section, Payload::object());
    payload["display"] = ui.display;
    payload["cpp"] = guarded("runtime", runtime_section, Payload::object());
    payload["qt"] = guarded(
        "qt", [&ui] { return qt_section(ui); }, Payload::object());
    payload["installed_packages"] = guarded("packages", installed_packages, Payload::object());
    payload["app"] = guarded(
        "app", [&settings] { return app_section(settings); }, Payload::object());
    payload["network"] = guarded("network", network_section, Payload::object());
    payload["env"] = guarded("env", env_section, Payload::object());
    payload["session"] = guarded("session", session_section, Payload::object());
    payload["log_tail"] = tail;
    payload["exceptions"] = guarded(
        "exceptions", [&tail] { return find_error_blocks(tail); }, Payload::array());

    // Whatever a probe let through: no stored secret and no user name leaves the collector.
    std::vector<std::string> secrets = secret_values(settings.record);
    // The account token is loaded from its own store, so it is added to the values taken from the
    // settings record.
    if (const auto token = account::load_token())
        secrets.push_back(*token);
    // Edits the payload in place; the returned value is unused. It has to stay after the last
    // section is filled in, because anything added later would not be scrubbed.
    guarded(
        "scrub",
        [&] {
            scrub_strings(payload, secrets);
            return Payload();
        },
        Payload());
    return payload;
}

// Only a non-empty object is used as given; anything else triggers a full collection.
Payload collect_compact_summary(const Payload& given) {
    const Payload payload = given.is_object() && !given.empty() ? given : collect_all();
    // Gives null for a missing section or key. The checks are needed because the payload is const,
    // where operator[] may not be used on an absent key.
    auto at = [&payload](const char* section, const char* key) {
        const auto it = payload.find(section);
        if (it == payload.end() || !it->is_object() || !it->contains(key))
            return Payload();
        return (*it)[key];
    };
    const auto exceptions = payload.find("exceptions");
    // "rdp" is always a boolean, as a missing session type is null and compares unequal. An absent
    // or non-array "exceptions" counts as 0.
    return {{"version", at("app", "version")},
            {"os", at("os", "version")},
            {"windows_build", at("windows", "build")},
            {"rdp", at("windows", "session_type") == "rdp"},
            {"uptime_s", at("session", "uptime_seconds")},
            {"log_size", at("app", "log_size_bytes")},
            {"exceptions",
             exceptions != payload.end() && exceptions->is_array() ? exceptions->size() : 0}};
}

// Going through QString replaces malformed UTF-8 before hashing, so such input gives the hash of
// its repaired form. The 16 digits are the first 8 bytes of the digest.
std::string _hash16(std::string_view text) {
    const QByteArray bytes =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)
        .toHex()
        .left(16)
        .toStdString();
}

// Copies the text in pieces, replacing the name only after a slash or backslash and before an end
// character or the end of the text. For the user "ann", "/home/ann/annex" matches at 6 and at 10;
// the first is masked, the second is followed by "e" and kept, giving "/home/<user>/annex".
std::string _mask_username(std::string_view text) {
    const std::string name = user_name();
    if (name.empty() || text.empty())
        return std::string(text);
    static constexpr std::string_view MASK = "<user>";
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    // Continues one character on, not behind the match, so a rejected match can't hide one that
    // overlaps it.
    for (auto at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        const bool after_separator = at > 0 && (text[at - 1] == '/' || text[at - 1] == '\\');
        const bool whole = end == text.size() || is_user_name_end(text[end]);
        if (after_separator && whole) {
            out.append(text.substr(copied, at - copied));
            out += MASK;
            copied = end;
        }
    }
    // Adds what follows the last masked name, or the whole text when nothing was masked.
    out.append(text.substr(copied));
    return out;
}

} // namespace glimbrel::support
