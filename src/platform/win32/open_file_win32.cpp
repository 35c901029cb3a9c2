#include "platform/open_file.h"

#include "platform/win32/win32_parts.h"

namespace glimbrel::platform {

std::FILE* open_file(const std::filesystem::path& path, const char* mode) {
    return _wfopen(path.c_str(), win32::widen(mode).c_str());
}

} // namespace glimbrel::platform
