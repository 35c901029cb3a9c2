/*
 * Picks one platform's record out of the manifest and turns it into a Release, and builds the
 * local file name for its installer. The lookups never fail: whatever is absent or of the wrong
 * type becomes an empty text, so a caller tests the fields and needs no error path.
 */
#include "update/release.h"

#include "core/build_info.h"

#include <cctype>

namespace glimbrel::update {
namespace {

const nlohmann::ordered_json& member(const nlohmann::ordered_json& record, const char* key) {
    // One shared null value stands for anything missing, so lookups can be chained: a missing
    // build record gives null, and "release" looked up in that gives null again. The result refers
    // into `record`, which must outlive it.
    static const nlohmann::ordered_json none;
    if (!record.is_object())
        return none;
    const auto it = record.find(key);
    return it == record.end() ? none : *it;
}

std::string text(const nlohmann::ordered_json& record, const char* key) {
    const auto& value = member(record, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

} // namespace

const ReleasePlatform& this_platform() {
#ifdef _WIN32
    return WINDOWS_RELEASE;
#else
    return LINUX_RELEASE;
#endif
}

Release read_release(const nlohmann::ordered_json& manifest, const ReleasePlatform& platform) {
    const auto& build = member(manifest, platform.manifest_key);
    const auto& details = member(build, "release");
    Release release;
    release.version = text(build, "version");
    release.download_url = text(details, "downloadUrl");
    if (release.download_url.empty())
        release.download_url = api_base() + platform.default_download;
    release.changelog = text(details, "changelog");
    release.sha256 = text(details, "sha256");
    if (release.sha256.empty())
        release.sha256 = text(details, "checksum");
    return release;
}

std::string installer_file_name(const std::string& version, const ReleasePlatform& platform) {
    // The version comes from the network: it must not reach beyond the file's own name.
    // Nor beyond what a file name may hold: the rest of a longer version is left out.
    constexpr std::size_t MAX_VERSION_CHARS = 64;
    // Path separators become "_" like other characters outside the set: "../1.2 b" gives
    // ".._1.2_b".
    std::string name;
    for (const char c : version.substr(0, MAX_VERSION_CHARS))
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
    return "Glimbrel-v" + (name.empty() ? std::string("latest") : name) + platform.file_suffix;
}

} // namespace glimbrel::update
