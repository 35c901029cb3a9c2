// The diagnostics snapshot a bug report carries: the machine, the program, its settings
// with every secret removed, the end of its log and the session counters. The user name is
// masked in every path and in the log text. Each probe is guarded: one that fails leaves
// its empty value and the snapshot goes on. Logger "glimbrel.diagnostics".
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace glimbrel::support {

using Payload = nlohmann::ordered_json;

// What only the GUI thread may read: the screens and the application's style. Take it
// there and hand it to a collection that runs on a worker.
struct UiSnapshot {
    Payload display = Payload::object();
    std::string style;
};
UiSnapshot take_ui_snapshot();

// The whole snapshot. Never fails. Without a snapshot of the GUI state, the display section
// is empty unless this runs on the GUI thread itself.
Payload collect_all();
Payload collect_all(const UiSnapshot& ui);

// version, os, windows_build, rdp, uptime_s, log_size and exceptions (a count) of
// `payload`, or of a fresh collect_all() when it is empty.
Payload collect_compact_summary(const Payload& payload = {});

// Adds `n` to the session counter `event` ("captures", "editor_opens", "uploads_success",
// "uploads_failed", "hotkey_triggers"); other names are ignored. Any thread.
void mark_event(std::string_view event, long long n = 1);

// The first 16 lower-case hex digits of the SHA-256 of `text`.
std::string _hash16(std::string_view text);

// `text` with the user's name (USERNAME, else USER) replaced by "<user>" wherever it is a
// whole path component.
std::string _mask_username(std::string_view text);

} // namespace glimbrel::support
