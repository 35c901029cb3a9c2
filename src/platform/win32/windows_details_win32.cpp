/*
 * Gathers facts about the running Windows: its version from ntdll, single registry values as text,
 * and whether the user is an administrator or the session is remote. The version and registry
 * lookups return nothing on failure, while the two yes-or-no questions answer directly. The
 * functions share no state and can be called in any order.
 */
#include "platform/windows_details.h"

#include "platform/win32/win32_parts.h"

#include <windows.h>

#include <shlobj.h>

namespace glimbrel::platform {

std::optional<WindowsVersion> windows_version() {
    using GetVersion = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    // Looked up once, on the first call; a null result is kept as well and makes every call return
    // nothing.
    static const auto get_version = reinterpret_cast<GetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOEXW info{};
    // The size tells the call that the extended structure is passed, so that wProductType is
    // filled in too.
    info.dwOSVersionInfoSize = sizeof info;
    if (!get_version || get_version(&info) != 0)
        return std::nullopt;
    return WindowsVersion{info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber,
                          win32::narrow(info.szCSDVersion), info.wProductType};
}

std::optional<std::string> local_machine_value(const std::string& key, const std::string& name) {
    HKEY handle = nullptr;
    // The 64-bit view: a 32-bit build would otherwise read the redirected copy.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, win32::widen(key).c_str(), 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    const std::wstring wide_name = win32::widen(name);
    // Expandable strings count as plain ones, with the variables in them expanded.
    constexpr DWORD TYPES = RRF_RT_REG_SZ | RRF_RT_REG_DWORD | RRF_RT_REG_QWORD;
    DWORD type = 0;
    DWORD size = 0;
    std::wstring buffer;
    // The first call only asks for the type and the size in bytes; the second fetches the data. A
    // value that outgrows the buffer in between makes the second call fail, and the result is
    // nothing.
    LSTATUS status = RegGetValueW(handle, nullptr, wide_name.c_str(), TYPES, &type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        // One character more than reported: "AB" with its terminator is 6 bytes, so the buffer
        // gets 4 characters, or 8 bytes.
        buffer.assign(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        status =
            RegGetValueW(handle, nullptr, wide_name.c_str(), TYPES, &type, buffer.data(), &size);
    }
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    if (type == REG_DWORD)
        return std::to_string(*reinterpret_cast<const DWORD*>(buffer.data()));
    if (type == REG_QWORD)
        return std::to_string(*reinterpret_cast<const unsigned long long*>(buffer.data()));
    // The size is now what was really written. Terminators are stripped, so an empty string value
    // gives empty text, not nothing.
    buffer.resize(size / sizeof(wchar_t));
    while (!buffer.empty() && buffer.back() == L'\0')
        buffer.pop_back();
    return win32::narrow(buffer);
}

bool user_is_admin() {
    return IsUserAnAdmin();
}

bool remote_session() {
    return GetSystemMetrics(SM_REMOTESESSION) != 0;
}

} // namespace glimbrel::platform
