#include "platform/std_streams.h"

#include "platform/win32/win32_parts.h"

#include <windows.h>

#include <cstdio>

namespace glimbrel::platform {
namespace {

bool missing(HANDLE handle) {
    return !handle || handle == INVALID_HANDLE_VALUE;
}

} // namespace

// A program started from the desktop has neither stream: the system hands it no handles and
// the C runtime leaves its streams unusable. Both levels are pointed at the file: the
// system's handle (what the crash report and child processes write to) and the C runtime's
// stream.
void redirect_missing_std_streams(const std::string& path) {
    const std::wstring wide_path = win32::widen(path);
    const struct {
        DWORD id;
        FILE* stream;
    } streams[] = {{STD_OUTPUT_HANDLE, stdout}, {STD_ERROR_HANDLE, stderr}};
    for (const auto& [id, stream] : streams) {
        if (!missing(GetStdHandle(id)))
            continue;
        HANDLE file =
            CreateFileW(wide_path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (missing(file))
            continue;
        SetStdHandle(id, file);
        if (_wfreopen(wide_path.c_str(), L"a", stream))
            setvbuf(stream, nullptr, stream == stderr ? _IONBF : _IOLBF, BUFSIZ);
    }
}

} // namespace glimbrel::platform
