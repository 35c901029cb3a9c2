// Downloads a release's installer and keeps it only when its SHA-256 digest matches.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace glimbrel::update {

struct DownloadRequest {
    std::string url;
    // Hexadecimal, in any case, white space around it ignored. Empty refuses the download.
    std::string expected_sha256;
    // Default: the installer file name of `version` in a new temporary folder that only this
    // user may enter, so no one else can swap the file between the check and its start.
    std::optional<std::filesystem::path> dest_path;
    // After each chunk, on the download's thread: bytes so far and the announced size (0 when
    // the server gives none). A failure inside it is logged and ignored.
    std::function<void(std::uint64_t downloaded, std::uint64_t total)> progress;
    std::string version;
    // For connecting and for every wait for data.
    std::chrono::seconds timeout{30};
    // Slower than this for as long ends the download: "The server is too slow".
    long min_bytes_per_second = 1024;
    std::chrono::seconds min_speed_over{30};
    // Set from any thread to stop the download; it then fails with "Cancelled".
    std::shared_ptr<std::atomic<bool>> cancel;
};

struct DownloadOutcome {
    std::filesystem::path installer; // the verified file
    std::string error;               // empty on success
    bool ok() const { return error.empty(); }
};

// Streams the file to the target path with ".part" appended, checks its digest and renames
// it over the target in one step. The download stops before it would leave the folder
// nearly full, and at 1 GiB. A failure leaves neither the ".part" file nor the target.
DownloadOutcome download_installer(const DownloadRequest& request);

} // namespace glimbrel::update
