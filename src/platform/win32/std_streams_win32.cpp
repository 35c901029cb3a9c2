#include "platform/std_streams.h"

#include "platform/win32/win32_parts.h"

#include <windows.h>

#include <cstdio>
#include <io.h>

namespace glimbrel::platform {
namespace {

bool missing(HANDLE handle) {
    return !handle || handle == INVALID_HANDLE_VALUE;
}

} // namespace

// A program started from the desktop has neither stream: the system hands it no handles and
// the C runtime leaves its streams unusable.
void redirect_missing_std_streams(const std::string& path) {
    const std::wstring wide_path = win32::widen(path);
    const struct {
        DWORD id;
        FILE* stream;
    } streams[] = {{STD_OUTPUT_HANDLE, stdout}, {STD_ERROR_HANDLE, stderr}};
    for (const auto& [id, stream] : streams) {
        if (!missing(GetStdHandle(id)))
            continue;
        if (!_wfreopen(wide_path.c_str(), L"a", stream))
            continue;
        setvbuf(stream, nullptr, stream == stderr ? _IONBF : _IOLBF, BUFSIZ);
        SetStdHandle(id, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
    }
}

} // namespace glimbrel::platform
