// Writing a whole small file so that a reader never sees half of it.
#pragma once

#include <filesystem>
#include <string>

namespace glimbrel::account {

// Writes `bytes` to a new temporary file beside `target`, readable and writable by the
// owner only, then renames it over `target`. False on any failure (nothing is left behind).
bool replace_file(const std::filesystem::path& target, const std::string& bytes);

} // namespace glimbrel::account
