/*
 * Looks up the entry's type in a table of function pointers that share one signature and calls the
 * backend found. A std::exception from a backend or the lookup becomes a failed result here, so it
 * does not reach the caller.
 */
#include "upload/upload_backends.h"

namespace glimbrel::upload {

// Captureless lambdas convert to the plain function pointer type and drop the install id;
// upload_http already has the full signature.
const std::map<std::string, Backend> BACKENDS = {
    {"sftp", [](const ServerEntry& c, const std::string& d, const std::string& e,
                const std::optional<std::string>&) { return upload_sftp(c, d, e); }},
    {"ftp", [](const ServerEntry& c, const std::string& d, const std::string& e,
               const std::optional<std::string>&) { return upload_ftp(c, d, e); }},
    {"s3", [](const ServerEntry& c, const std::string& d, const std::string& e,
              const std::optional<std::string>&) { return upload_s3(c, d, e); }},
    {"http", upload_http},
};

UploadResult upload(const ServerEntry& config, const std::string& image_data,
                    const std::string& ext, const std::optional<std::string>& install_id) {
    try {
        const std::string type = text_or(config, "type", "sftp");
        const auto backend = BACKENDS.find(type);
        if (backend == BACKENDS.end())
            return upload_failed("Unknown backend type: " + type);
        return backend->second(config, image_data, ext, install_id);
    } catch (const std::exception& e) {
        return upload_failed(e.what());
    }
}

} // namespace glimbrel::upload
