// Starting a verified release in place of this program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace glimbrel::update {

// Starts the release that `download_installer` verified, detached, and returns; the caller
// then quits so that the release can take this program's place. Gives the failure's text,
// or nothing when the release has started.
//
// Windows: the installer runs in silent-upgrade mode and starts the program again itself.
// Linux: the file replaces `program_file` (default: this program's own file) in one step,
// keeping its mode, and the new program is started. A program this user may not replace
// (a packaged install) is left as it is, and the failure says so.
std::optional<std::string> install_and_relaunch(const std::filesystem::path& installer_path,
                                                const std::filesystem::path& program_file = {});

} // namespace glimbrel::update
