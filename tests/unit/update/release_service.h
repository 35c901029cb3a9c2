// A fresh profile and a service stand-in that the program's service base URL points at, with
// helpers to publish a release. Made once per test program: the base URL is read once.
#pragma once

#include "service_stand_in.h"
#include "test_profile.h"

#include <QCryptographicHash>

#include <cstdlib>
#include <string>

inline std::string sha256_hex(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

struct ReleaseService {
    glimbrel::test::TestProfile profile;
    glimbrel::test::ServiceStandIn service;

    ReleaseService() { qputenv("GLIMBREL_API_BASE", service.base_url().c_str()); }

    // Publishes `bytes` for download and a manifest whose record for `platform` ("linux" on
    // this build) offers it as `version`, with its true digest. Gives the download address.
    std::string publish(const std::string& version, const std::string& bytes,
                        const std::string& changelog = "Faster uploads.",
                        const std::string& platform = "linux") {
        const std::string url = service.publish_download("release.bin", bytes);
        service.set_release(manifest(platform, version, url, sha256_hex(bytes), changelog));
        return url;
    }

    static nlohmann::json manifest(const std::string& platform, const std::string& version,
                                   const std::string& url, const std::string& sha256,
                                   const std::string& changelog = {}) {
        return {
            {platform,
             {{"version", version},
              {"release", {{"downloadUrl", url}, {"changelog", changelog}, {"sha256", sha256}}}}}};
    }
};

// Bytes that differ from block to block, so a lost or repeated block changes the digest.
inline std::string release_bytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 65536) & 0xff);
    return bytes;
}
