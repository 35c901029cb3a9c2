// The shell's "open" verb starts whatever the text names, programs included, so only web
// and mail addresses and existing folders are handed to it.
#include "platform/shell.h"

#include "platform/win32/win32_parts.h"

#include <windows.h>

#include <shellapi.h>

#include <cctype>

namespace glimbrel::platform {
namespace {

bool starts_with_scheme(const std::string& url, const char* scheme) {
    std::size_t i = 0;
    for (; scheme[i]; ++i)
        if (i >= url.size() || std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;
    return url.size() > i;
}

bool shell_open(const std::wstring& target) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

} // namespace

bool open_url(const std::string& url) {
    if (!starts_with_scheme(url, "https://") && !starts_with_scheme(url, "http://") &&
        !starts_with_scheme(url, "mailto:"))
        return false;
    return shell_open(win32::widen(url));
}

// The shell's own answer for a mailto URL is honest: there is nothing to ask first.
void ask_for_mail_program(std::function<void(bool found)> done) {
    done(true);
}

bool open_folder(const std::string& path) {
    const std::wstring wide = win32::widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return shell_open(wide);
}

} // namespace glimbrel::platform
