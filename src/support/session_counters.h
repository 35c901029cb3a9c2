// The diagnostics session: when it began and what happened since. Created on first use and
// kept for the rest of the process; the counters may be bumped from any thread.
#pragma once

#include "support/diagnostics.h"

namespace glimbrel::support {

// started_at, the five counters and uptime_seconds.
Payload session_section();
// Seconds since the session began, never below 0.
double session_uptime_seconds();

} // namespace glimbrel::support
