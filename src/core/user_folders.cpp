#include "core/user_folders.h"

#include <QDir>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>

namespace glimbrel::core {
namespace {

std::filesystem::path env_path(const char* name) {
    // An empty variable counts as unset; callers test the path with empty() to move on to their
    // next choice.
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

// The quoted value of a line `XDG_<KEY>_DIR="..."` (trailing white space allowed), or nothing
// for any other line. Read by hand: a line may be of any length.
std::optional<std::string> dir_value(std::string_view line, const std::string& key) {
    const std::string prefix = "XDG_" + key + "_DIR=\"";
    if (line.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    const auto end = line.find_last_not_of(" \t\r\n\v\f");
    if (end == std::string_view::npos || end < prefix.size() || line[end] != '"')
        return std::nullopt;
    return std::string(line.substr(prefix.size(), end - prefix.size()));
}

// Reads XDG_<KEY>_DIR from user-dirs.dirs, as xdg-user-dir does; `fallback` otherwise.
std::filesystem::path xdg_user_dir(const std::string& key, const std::string& fallback) {
    auto config = env_path("XDG_CONFIG_HOME");
    if (config.empty())
        config = home_dir() / ".config";
    std::ifstream in(config / "user-dirs.dirs");
    for (std::string line; std::getline(in, line);) {
        const auto value = dir_value(line, key);
        if (!value)
            continue;
        if (value->rfind("$HOME", 0) == 0)
            return home_dir() / std::filesystem::path(value->substr(5)).relative_path();
        if (!value->empty() && value->front() == '/')
            return *value;
    }
    return home_dir() / fallback;
}

} // namespace

std::filesystem::path home_dir() {
    if (auto home = env_path("HOME"); !home.empty())
        return home;
    // The toolkit writes "/" on every system; the folders built on it use the system's own
    // separator. UTF-8 by type: a narrow string would be read in Windows' ANSI code page.
    const QByteArray home = QDir::toNativeSeparators(QDir::homePath()).toUtf8();
    return std::u8string(home.begin(), home.end());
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
