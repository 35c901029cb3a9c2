// Standard folders of the user, as the operating system names them (with its own separator).
#pragma once

#include <filesystem>

namespace glimbrel::core {

std::filesystem::path home_dir();
// The folder per-user program data lives under: APPDATA when set; otherwise the OS's
// per-user configuration folder (XDG_CONFIG_HOME or ~/.config on Linux).
std::filesystem::path user_data_root();
std::filesystem::path desktop_dir();
std::filesystem::path downloads_dir();
std::filesystem::path temp_dir();

} // namespace glimbrel::core
