// Replacing a whole file so that no reader and no crash ever sees half of it.
#pragma once

#include <filesystem>
#include <string>

namespace glimbrel::core {

// Writes `bytes` to a temporary file beside `path` and renames it over `path`. With
// `owner_only` the file is readable and writable by its owner alone before any byte of the
// content is in it. Throws std::filesystem::filesystem_error; nothing is left behind then.
void write_file_atomically(const std::filesystem::path& path, const std::string& bytes,
                           bool owner_only = false);

} // namespace glimbrel::core
