// Reading a whole file that someone else may have put in place: only a regular file is opened
// (a FIFO would block the reader, a device would never end), and never more than a cap.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace glimbrel::core {

struct FileRead {
    enum class Problem { none, missing, not_regular, too_large, unreadable };
    std::optional<std::string> bytes; // set when `problem` is none
    Problem problem = Problem::none;
    std::string error; // why there are no bytes, e.g. "not a regular file"
};

// The bytes of `path` (links followed) when it is a regular file of at most `max_bytes`.
FileRead read_regular_file(const std::filesystem::path& path, std::uintmax_t max_bytes);

// Whether `path` (links followed) is a regular file; the reason in `why` when it is not.
bool is_regular_file(const std::filesystem::path& path, std::string* why = nullptr);

} // namespace glimbrel::core
