// The program's one log: named loggers ("glimbrel", "glimbrel.canvas", ...) that all
// write to the same sinks in the line format "2026-01-31 12:00:00 WARNING name: text".
#pragma once

#include <spdlog/logger.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace glimbrel::log {

// The log file's name in the per-user folder.
inline constexpr const char* LOG_FILE_NAME = "glimbrel.log";

// The named logger, created on first use. Its level follows the root level (WARNING).
std::shared_ptr<spdlog::logger> get(const std::string& name);

// Size at which the log file is set aside as "glimbrel.1.log" (replacing an older one) and begun
// anew, so that the two never hold much more than twice this.
inline constexpr std::size_t MAX_LOG_BYTES = 4 * 1024 * 1024;

// Sends every logger to the file at `path` (appended to) instead of standard error, set aside
// when it reaches MAX_LOG_BYTES. Throws spdlog::spdlog_ex when the file cannot be opened.
void log_to_file(const std::filesystem::path& path);

// Formats a caught exception for a log line: its type and message.
std::string describe(const std::exception& e);

} // namespace glimbrel::log
