#include "platform/login_start.h"

#include "platform/win32/win32_parts.h"

#include <windows.h>

namespace glimbrel::platform {
namespace {

constexpr const wchar_t* RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::string failure(LSTATUS status) {
    return "cannot change HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run: " +
           win32::system_message(static_cast<unsigned long>(status));
}

} // namespace

bool login_start_list_available() {
    return true;
}

std::optional<std::string> add_login_start(const std::string& name, const std::string& program) {
    // Quoted, as the installer writes it: a path with spaces is one word.
    const std::wstring command = L"\"" + win32::widen(program) + L"\"";
    const LSTATUS status = RegSetKeyValueW(
        HKEY_CURRENT_USER, RUN_KEY, win32::widen(name).c_str(), REG_SZ, command.c_str(),
        static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS)
        return failure(status);
    return std::nullopt;
}

std::optional<std::string> remove_login_start(const std::string& name) {
    const LSTATUS status =
        RegDeleteKeyValueW(HKEY_CURRENT_USER, RUN_KEY, win32::widen(name).c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return failure(status);
    return std::nullopt;
}

} // namespace glimbrel::platform
