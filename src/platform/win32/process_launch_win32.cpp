#include "platform/process_launch.h"

#include "platform/win32/win32_parts.h"

#include <windows.h>

namespace glimbrel::platform {
namespace {

LaunchFailure failure(DWORD code) {
    return {win32::system_message(code), code == ERROR_ACCESS_DENIED};
}

// The null device as standard input, output and error. It is the one handle the new
// process inherits: the list below stops every other inheritable handle of this process.
struct NullDevice {
    NullDevice() {
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        handle =
            CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        &inheritable, OPEN_EXISTING, 0, nullptr);
    }
    ~NullDevice() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    HANDLE handle;
};

} // namespace

std::optional<LaunchFailure> start_detached(const std::string& program,
                                            const std::vector<std::string>& arguments,
                                            bool leave_job) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::wstring command_line = win32::widen(windows_command_line(words));
    const std::wstring application = win32::widen(program);

    NullDevice null_device;
    if (null_device.handle == INVALID_HANDLE_VALUE)
        return failure(GetLastError());
    SIZE_T list_size = 0;
    // This first call is expected to fail; it only reports how many bytes a one-attribute list
    // takes.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
    std::string list_memory(list_size, '\0');
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &list_size))
        return failure(GetLastError());
    // The list keeps a pointer to this array, not a copy, so the array has to stay in scope until
    // the list is deleted.
    HANDLE inherited[] = {null_device.handle};
    if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                   sizeof inherited, nullptr, nullptr)) {
        const DWORD error = GetLastError();
        DeleteProcThreadAttributeList(attributes);
        return failure(error);
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = null_device.handle;
    startup.StartupInfo.hStdOutput = null_device.handle;
    startup.StartupInfo.hStdError = null_device.handle;
    startup.lpAttributeList = attributes;
    const DWORD flags = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | EXTENDED_STARTUPINFO_PRESENT |
                        (leave_job ? CREATE_BREAKAWAY_FROM_JOB : 0);
    PROCESS_INFORMATION process{};
    // Inheritance has to be TRUE for the handle list to apply. The command line is passed as
    // writable data because CreateProcessW may modify it.
    const BOOL started =
        CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE, flags,
                       nullptr, nullptr, &startup.StartupInfo, &process);
    // Read before the cleanup call, which may overwrite the thread's last error.
    const DWORD error = GetLastError();
    DeleteProcThreadAttributeList(attributes);
    if (!started)
        return failure(error);
    // Closing these only gives up this process's references; the new program keeps running.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return std::nullopt;
}

} // namespace glimbrel::platform
