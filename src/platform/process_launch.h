// Starting another program that outlives this one: the installer of a new release, or the
// new program itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace glimbrel::platform {

struct LaunchFailure {
    std::string message; // the system's own text
    // Windows: the process was refused with error 5 (access denied), as a job that forbids
    // breaking away does. The caller may try again without `leave_job`.
    bool access_denied = false;
};

// Starts `program` with `arguments` and does not wait for it. The new process inherits no
// handles or descriptors, its standard input, output and error are the null device, and it
// does not end with this one: on Windows DETACHED_PROCESS and CREATE_NEW_PROCESS_GROUP, plus
// CREATE_BREAKAWAY_FROM_JOB when `leave_job` is set; on Linux a new session, and it is not
// left behind as this process's child. Gives nothing when the program has started.
std::optional<LaunchFailure> start_detached(const std::string& program,
                                            const std::vector<std::string>& arguments,
                                            bool leave_job = true);

// The arguments joined into one Windows command line, each quoted so that the C runtime's
// parser (and CommandLineToArgvW) reads the same list back.
std::string windows_command_line(const std::vector<std::string>& arguments);

} // namespace glimbrel::platform
