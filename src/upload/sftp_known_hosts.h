// Where SFTP uploads record the host keys they have met (OpenSSH known-hosts format).
#pragma once

#include <filesystem>

namespace glimbrel::upload {

// `sftp_known_hosts` in the per-user folder.
std::filesystem::path sftp_known_hosts_path();

} // namespace glimbrel::upload
