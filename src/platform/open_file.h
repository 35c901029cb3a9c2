// fopen for a path in the system's own form of names (UTF-16 on Windows, bytes elsewhere).
#pragma once

#include <cstdio>
#include <filesystem>

namespace glimbrel::platform {

std::FILE* open_file(const std::filesystem::path& path, const char* mode);

} // namespace glimbrel::platform
