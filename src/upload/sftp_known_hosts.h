// The host keys SFTP uploads have met, in the OpenSSH known-hosts file `sftp_known_hosts` of
// the per-user folder (one "[host]:port type key" line per server). libssh reads the file
// leniently: a line it cannot parse makes it answer "unknown host" even when the host's
// entry is there, which would look like a first meeting. So the file is read here as well,
// strictly: a host is new only when no line names it, and a line that cannot be read stops
// every upload until the user removes it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace glimbrel::upload {

// `sftp_known_hosts` in the per-user folder.
std::filesystem::path sftp_known_hosts_path();

struct KnownHostEntries {
    std::vector<int> lines; // 1-based numbers of the lines naming the host, in file order
    // Empty when the whole file reads; otherwise a text for the user, its first line short
    // and whole on its own, naming the file and the line to remove.
    std::string problem;
};

// The lines of the known-hosts `text` that name `host` on `port`. `file` names the file in
// the problem text. Blank lines and "#" comments are fine; every other line must be
// "[@marker] hosts keytype base64-key [comment]" with a key blob that decodes whole and
// names `keytype`.
KnownHostEntries find_known_host(std::string_view text, const std::string& host, int port,
                                 const std::filesystem::path& file);

// The same for the file itself; a missing file names no host, an unreadable one is a problem.
KnownHostEntries find_known_host(const std::filesystem::path& file, const std::string& host,
                                 int port);

} // namespace glimbrel::upload
