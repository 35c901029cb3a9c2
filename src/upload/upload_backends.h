// Uploading one encoded image to the server a server entry describes, one backend per
// server type. Blocking and without user interface: run it off the GUI thread unless
// blocking is acceptable. Safe on any thread; no state is kept between calls.
#pragma once

#include "upload/server_entry.h"
#include "upload/upload_result.h"

#include <map>
#include <optional>
#include <string>

namespace glimbrel::upload {

// Picks the backend by the entry's type ("sftp" when absent). An unknown type fails with
// "Unknown backend type: <type>". `install_id` reaches the HTTP backend only.
UploadResult upload(const ServerEntry& config, const std::string& image_data,
                    const std::string& ext = "png",
                    const std::optional<std::string>& install_id = std::nullopt);

UploadResult upload_sftp(const ServerEntry& config, const std::string& image_data,
                         const std::string& ext);
UploadResult upload_ftp(const ServerEntry& config, const std::string& image_data,
                        const std::string& ext);
UploadResult upload_s3(const ServerEntry& config, const std::string& image_data,
                       const std::string& ext);
UploadResult upload_http(const ServerEntry& config, const std::string& image_data,
                         const std::string& ext, const std::optional<std::string>& install_id);

using Backend = UploadResult (*)(const ServerEntry& config, const std::string& image_data,
                                 const std::string& ext,
                                 const std::optional<std::string>& install_id);

// Server type to backend.
extern const std::map<std::string, Backend> BACKENDS;

} // namespace glimbrel::upload
