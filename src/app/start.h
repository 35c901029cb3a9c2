// The program's start function: logging, crash handling, the application and the controller.
#pragma once

#include <filesystem>

namespace glimbrel::app {

// What comes before the application object: the per-user folder and its log file,
// standard streams for a process that has none, the crash handler, SIGINT ignored and the
// log configured. Returns the log path (empty when the folder could not be made, in which
// case the log stays on standard error).
std::filesystem::path prepare_process();

// Runs the program and ends the process with the event loop's exit code.
int run(int argc, char** argv);

} // namespace glimbrel::app
