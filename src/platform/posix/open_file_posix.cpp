/*
 * Passes the path's bytes to fopen unchanged; null means failure.
 */
#include "platform/open_file.h"

namespace glimbrel::platform {

std::FILE* open_file(const std::filesystem::path& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

} // namespace glimbrel::platform
