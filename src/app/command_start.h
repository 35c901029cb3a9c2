// The first thing a start does with its command line: answer help and version, report a
// wrong command line, switch autostart, or hand the command to the copy that is already
// running. Only what is left starts the program.
#pragma once

#include "app/command_line.h"

#include <optional>

namespace glimbrel::app {

struct StartDecision {
    std::optional<int> exit_code; // set: the process is done and ends with this code
    Command command;              // otherwise: what the started program carries out
};

StartDecision settle_command_line(int& argc, char** argv);

} // namespace glimbrel::app
