/*
 * Counts named events and reports them with the session's start and uptime. All state sits in one
 * function-local static that the first call to session() creates, so the uptime runs from that
 * call and not from the program's start.
 */
#include "support/session_counters.h"

#include "support/support_text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>

namespace glimbrel::support {
namespace {

constexpr std::array<const char*, 5> COUNTERS = {"captures", "editor_opens", "uploads_success",
                                                 "uploads_failed", "hotkey_triggers"};

struct Session {
    // The steady clock keeps later changes of the system time out of the uptime; the wall clock
    // serves only started_at.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::string started_at =
        iso_timestamp(std::chrono::system_clock::now(), TimeForm::local_with_offset);
    // Slot i belongs to the name COUNTERS[i].
    std::array<std::atomic<long long>, COUNTERS.size()> counts{};
};

Session& session() {
    static Session instance;
    return instance;
}

} // namespace

// A name that is not in COUNTERS is ignored and does not start the session.
void mark_event(std::string_view event, long long n) {
    const auto it = std::find(COUNTERS.begin(), COUNTERS.end(), event);
    if (it != COUNTERS.end())
        session().counts[static_cast<std::size_t>(it - COUNTERS.begin())] += n;
}

double session_uptime_seconds() {
    const std::chrono::duration<double> up = std::chrono::steady_clock::now() - session().start;
    return std::max(0.0, up.count());
}

Payload session_section() {
    Payload section = {{"started_at", session().started_at}};
    for (std::size_t i = 0; i < COUNTERS.size(); ++i)
        section[COUNTERS[i]] = session().counts[i].load();
    section["uptime_seconds"] = session_uptime_seconds();
    return section;
}

} // namespace glimbrel::support
