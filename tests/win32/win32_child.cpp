// The other process of the tests: it records what it was started with, holds hotkeys,
// crashes on purpose and writes to the streams it was given.
#include "platform/process_signals.h"
#include "platform/shell.h"
#include "platform/std_streams.h"
#include "platform/thread_name.h"
#include "platform/win32/win32_parts.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using glimbrel::platform::win32::narrow;

// The exit code of a helper that was still there after Ctrl+C.
constexpr int SURVIVED = 42;

const char* handle_kind(DWORD id) {
    const HANDLE handle = GetStdHandle(id);
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return "none";
    switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR:
        return "char";
    case FILE_TYPE_DISK:
        return "disk";
    case FILE_TYPE_PIPE:
        return "pipe";
    default:
        return "other";
    }
}

// Whether the handle value the parent put in the environment leads to its probe file here.
bool probe_inherited() {
    const char* value = std::getenv("GLIMBREL_PROBE_HANDLE");
    if (!value)
        return false;
    const auto handle = reinterpret_cast<HANDLE>(std::strtoull(value, nullptr, 16));
    wchar_t path[MAX_PATH] = {};
    const DWORD size = GetFinalPathNameByHandleW(handle, path, MAX_PATH, 0);
    return size > 0 && std::wstring(path, size).ends_with(L"probe.txt");
}

// One line per fact, then "end", written in one step so the parent never reads half.
int record_start(const std::wstring& path, int argc, wchar_t** argv) {
    std::string record;
    for (int i = 0; i < argc; ++i)
        record += "crt " + narrow(argv[i]) + "\n";
    int count = 0;
    wchar_t** shell = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; i < count; ++i)
        record += "shell " + narrow(shell[i]) + "\n";
    LocalFree(shell);
    BOOL in_job = FALSE;
    IsProcessInJob(GetCurrentProcess(), nullptr, &in_job);
    record += std::string("console ") + (GetConsoleWindow() ? "1" : "0") + "\n";
    record += std::string("stdin ") + handle_kind(STD_INPUT_HANDLE) + "\n";
    record += std::string("stdout ") + handle_kind(STD_OUTPUT_HANDLE) + "\n";
    record += std::string("stderr ") + handle_kind(STD_ERROR_HANDLE) + "\n";
    record += std::string("in_job ") + (in_job ? "1" : "0") + "\n";
    record += std::string("inherited ") + (probe_inherited() ? "1" : "0") + "\n";
    record += "end\n";
    const std::wstring part = path + L".part";
    FILE* out = _wfopen(part.c_str(), L"wb");
    if (!out)
        return 2;
    std::fwrite(record.data(), 1, record.size(), out);
    std::fclose(out);
    return MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 3;
}

void write_line(DWORD id, const std::string& line) {
    DWORD written = 0;
    WriteFile(GetStdHandle(id), line.data(), DWORD(line.size()), &written, nullptr);
}

int try_hotkey(int id, unsigned modifiers, unsigned key) {
    auto hotkeys = glimbrel::platform::win32::make_hotkeys();
    const auto error = hotkeys->register_hotkey(id, modifiers, key);
    if (!error)
        return 0;
    return error->in_use ? 1409 : 100000 + error->code;
}

[[noreturn]] void crash() {
    // A second thread, so that the report has another stack to show.
    std::thread([] {
        glimbrel::platform::name_current_thread("crash-helper");
        Sleep(INFINITE);
    }).detach();
    glimbrel::platform::name_current_thread("main");
    Sleep(200);
    *static_cast<volatile int*>(nullptr) = 1;
    std::abort();
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    const std::wstring arg = argc > 2 ? argv[2] : L"";
    if (mode == L"argv")
        return record_start(arg, argc, argv);
    if (mode == L"try-hotkey" && argc == 5)
        return try_hotkey(std::stoi(argv[2]), std::stoul(argv[3]), std::stoul(argv[4]));
    if (mode == L"crash" || mode == L"abort") {
        glimbrel::platform::install_crash_handler(narrow(arg));
        if (mode == L"abort")
            std::abort();
        crash();
    }
    if (mode == L"streams") {
        glimbrel::platform::redirect_missing_std_streams(narrow(arg));
        write_line(STD_OUTPUT_HANDLE, "line on standard output\n");
        write_line(STD_ERROR_HANDLE, "line on standard error\n");
        return 0;
    }
    // Ctrl+C to every process of the console, this one included.
    if (mode == L"interrupt") {
        if (arg == L"ignore")
            glimbrel::platform::ignore_interrupt();
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        Sleep(500);
        return SURVIVED;
    }
    if (mode == L"open-folder")
        return glimbrel::platform::open_folder(narrow(arg)) ? 0 : 1;
    return 64;
}
