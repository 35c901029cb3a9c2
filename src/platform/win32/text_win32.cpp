/*
 * Converts text between UTF-8 and UTF-16 and turns Win32 error codes into one-line messages; each
 * conversion calls the system twice, first for the size and then to fill a string of that size.
 */
#include "platform/win32/win32_parts.h"

#include <windows.h>

namespace glimbrel::platform::win32 {

std::wstring widen(const std::string& text) {
    // A length of zero makes the conversion call fail, so empty text is answered here.
    if (text.empty())
        return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string narrow(const std::wstring& text) {
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

std::string system_message(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // For an unknown code the length is 0 and the pointer stays null, which leaves just "error N".
    std::wstring message(text ? text : L"", length);
    LocalFree(text);
    // System messages end in a line break, which would split the caller's line.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r'))
        message.pop_back();
    return "error " + std::to_string(code) + (message.empty() ? "" : ": " + narrow(message));
}

} // namespace glimbrel::platform::win32
