/*
 * Finds per-user folders from environment variables first, then from Qt or fixed names under the
 * home folder. The desktop and download lookups share one parser of user-dirs.dirs, which itself
 * relies on the home lookup. Nothing is cached here, so each call looks again.
 */
#include "core/user_folders.h"

#include <QDir>

#include <cstdlib>
#include <fstream>
#include <regex>

namespace glimbrel::core {
namespace {

std::filesystem::path env_path(const char* name) {
    // An empty variable counts as unset; callers test the path with empty() to move on to their
    // next choice.
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

// Reads XDG_<KEY>_DIR from user-dirs.dirs, as xdg-user-dir does; `fallback` otherwise.
std::filesystem::path xdg_user_dir(const std::string& key, const std::string& fallback) {
    auto config = env_path("XDG_CONFIG_HOME");
    if (config.empty())
        config = home_dir() / ".config";
    // A file that cannot be opened ends the loop at once, which leads to the fallback.
    std::ifstream in(config / "user-dirs.dirs");
    const std::regex line_re("^XDG_" + key + R"re(_DIR="(.*)"\s*$)re");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, line_re))
            continue;
        std::string value = m[1];
        // For "$HOME/Desk", substr(5) leaves "/Desk" and relative_path() makes it "Desk"; joining
        // an absolute path would discard the home folder.
        if (value.rfind("$HOME", 0) == 0)
            return home_dir() / std::filesystem::path(value.substr(5)).relative_path();
        if (!value.empty() && value.front() == '/')
            return value;
    }
    return home_dir() / fallback;
}

} // namespace

std::filesystem::path home_dir() {
    if (auto home = env_path("HOME"); !home.empty())
        return home;
    return QDir::homePath().toStdString();
}

std::filesystem::path user_data_root() {
    if (auto appdata = env_path("APPDATA"); !appdata.empty())
        return appdata;
    if (auto config = env_path("XDG_CONFIG_HOME"); !config.empty())
        return config;
    return home_dir() / ".config";
}

std::filesystem::path desktop_dir() {
    return xdg_user_dir("DESKTOP", "Desktop");
}

std::filesystem::path downloads_dir() {
    return xdg_user_dir("DOWNLOAD", "Downloads");
}

std::filesystem::path temp_dir() {
    return std::filesystem::temp_directory_path();
}

} // namespace glimbrel::core
