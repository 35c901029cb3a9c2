// Signal set-up of the process: the crash report and the interrupt key.
#pragma once

#include <string>

namespace glimbrel::platform {

// On a fatal fault (SIGSEGV, SIGILL, SIGABRT, SIGBUS, SIGFPE) writes the stack of every
// thread to standard error (of a deep stack its innermost and outermost frames) and appends it to
// the file at `log_path`, then lets the process die of the fault as it would have. Call once,
// early, from the main thread.
void install_crash_handler(const std::string& log_path);

// Gives the calling thread a stack of its own for the crash report, so that a stack overflow
// on it is reported too; freed when the thread ends. The thread that installed the handler
// has one already.
void give_thread_crash_stack();

// Ctrl+C in an attached terminal or console does not end the process.
void ignore_interrupt();

// A helper process started by the program ends when the program does, even when killed;
// at once when it has ended already. Nothing on Windows.
void end_with_parent();

} // namespace glimbrel::platform
