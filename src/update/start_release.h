// The part of install_and_relaunch that differs per system: one file per system.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace glimbrel::update {

// `installer` is an existing file.
std::optional<std::string> start_release(const std::filesystem::path& installer,
                                         const std::filesystem::path& program_file);

} // namespace glimbrel::update
