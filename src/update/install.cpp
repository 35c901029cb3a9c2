/*
 * Makes sure the installer exists as a regular file, then passes both paths to start_release and
 * returns its answer unchanged.
 */
#include "update/install.h"

#include "update/start_release.h"

namespace glimbrel::update {

std::optional<std::string> install_and_relaunch(const std::filesystem::path& installer_path,
                                                const std::filesystem::path& program_file) {
    // With an error code the check does not throw; a path that cannot be examined counts as not
    // found.
    std::error_code error;
    if (!std::filesystem::is_regular_file(installer_path, error))
        return "Installer not found: " + installer_path.string();
    return start_release(installer_path, program_file);
}

} // namespace glimbrel::update
