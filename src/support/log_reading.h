// Reading the program's own log back for a bug report: its end, and the error blocks in it.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace glimbrel::support {

inline constexpr std::size_t LOG_TAIL_BYTES = 256 * 1024;
inline constexpr std::size_t ERROR_BLOCK_LINES = 40;
inline constexpr std::size_t ERROR_BLOCK_CHARS = 3000;
inline constexpr std::size_t ERROR_BLOCKS = 20;

// The last LOG_TAIL_BYTES of the file, starting with a whole line, as UTF-8 with the user
// name masked. Empty when the file is missing or cannot be read.
std::string read_log_tail(const std::filesystem::path& path);

// The blocks that begin at a line mentioning "Traceback", "Unhandled exception" or
// "CRITICAL" and run until the next timestamped log line, ERROR_BLOCK_LINES lines at most.
nlohmann::ordered_json find_error_blocks(std::string_view log_text);

} // namespace glimbrel::support
