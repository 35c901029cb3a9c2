// installed_packages: the libraries the program links, with the version the loaded library
// reports where it can tell, else the version it was built against.
#include "support/system_sections.h"

#include "net/library_version.h"

#include <libssh/libssh.h>
#include <nlohmann/json.hpp>
#include <spdlog/version.h>
#include <zlib.h>

#include <QtGlobal>

#include <string>
#include <utility>
#include <vector>

namespace glimbrel::support {
namespace {

std::string dotted(int major, int minor, int patch) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

} // namespace

Payload installed_packages() {
    const std::vector<std::pair<const char*, std::string>> libraries = {
        {"libcurl", net::library_version()},
        {"libssh", ssh_version(0) ? ssh_version(0) : ""},
        {"Qt", qVersion()},
        {"QtKeychain", GLIMBREL_QTKEYCHAIN_VERSION},
        {"nlohmann-json", dotted(NLOHMANN_JSON_VERSION_MAJOR, NLOHMANN_JSON_VERSION_MINOR,
                                 NLOHMANN_JSON_VERSION_PATCH)},
        {"spdlog", dotted(SPDLOG_VER_MAJOR, SPDLOG_VER_MINOR, SPDLOG_VER_PATCH)},
        {"zlib", zlibVersion()},
#ifdef GLIMBREL_XCB_VERSION
        {"xcb", GLIMBREL_XCB_VERSION},
#endif
    };
    Payload packages = Payload::object();
    for (const auto& [name, version] : libraries)
        packages[name] = version.empty() ? "installed" : version;
    return packages;
}

} // namespace glimbrel::support
