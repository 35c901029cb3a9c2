// The release manifest of the web service and what a build reads from it.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace glimbrel::update {

// What differs between the builds of each operating system: one row per system.
struct ReleasePlatform {
    const char* name;             // as the user reads it: "Windows"
    const char* manifest_key;     // the manifest's record for this build
    const char* default_download; // path on the service base URL when the record names none
    const char* file_suffix;      // of the downloaded file: "Glimbrel-v<version><suffix>"
};

inline constexpr ReleasePlatform WINDOWS_RELEASE{"Windows", "windows",
                                                 "/download/glimbrel-setup.exe", "-Setup.exe"};
// The Linux release is one self-contained executable.
inline constexpr ReleasePlatform LINUX_RELEASE{"Linux", "linux", "/download/glimbrel-linux",
                                               "-linux"};

// The row of the system this program was built for.
const ReleasePlatform& this_platform();

// One build's release as the manifest describes it; every field may be empty.
struct Release {
    std::string version;
    std::string download_url;
    std::string changelog;
    std::string sha256; // hexadecimal, as the manifest gives it
};

// The path of the manifest on the service base URL.
inline constexpr const char* MANIFEST_PATH = "/api/releases/latest";

// Reads the record of `platform` from a manifest. A missing record, field or a value that
// is not text counts as empty; the download address then defaults to the service base URL
// with the platform's default path, and the digest falls back from `sha256` to `checksum`.
Release read_release(const nlohmann::ordered_json& manifest,
                     const ReleasePlatform& platform = this_platform());

// "Glimbrel-v" + the version ("latest" when empty; its first 64 characters) + the platform's
// suffix; characters of the version other than letters, digits, "." and "-" become "_".
std::string installer_file_name(const std::string& version,
                                const ReleasePlatform& platform = this_platform());

} // namespace glimbrel::update
