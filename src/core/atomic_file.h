// Replacing a whole file so that no reader and no crash ever sees half of it.
#pragma once

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace glimbrel::core {

// Writes `bytes` to a temporary file beside `path` and renames it over `path`. With
// `owner_only` the file is readable and writable by its owner alone before any byte of the
// content is in it. Throws std::filesystem::filesystem_error; nothing is left behind then.
void write_file_atomically(const std::filesystem::path& path, const std::string& bytes,
                           bool owner_only = false);

// Deletes what writes killed halfway left in `dir`: files named "<name>.XXXXXX" (six letters
// or digits) for each of `names`, last changed more than `min_age` ago, so that a write of
// another running copy is left alone. Failures are logged.
void remove_stale_temporaries(const std::filesystem::path& dir,
                              std::initializer_list<std::string_view> names,
                              std::chrono::seconds min_age = std::chrono::seconds(60));

} // namespace glimbrel::core
