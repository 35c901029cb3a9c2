#include "upload/sftp_known_hosts.h"

#include "core/settings.h"

namespace glimbrel::upload {

std::filesystem::path sftp_known_hosts_path() {
    return settings::user_dir() / "sftp_known_hosts";
}

} // namespace glimbrel::upload
