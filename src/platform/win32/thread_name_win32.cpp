#include "platform/thread_name.h"

#include "platform/win32/win32_parts.h"

#include <windows.h>

namespace glimbrel::platform {

void name_current_thread(const std::string& name) {
    // Looked up at run time: Windows before 10 (1607) has no thread descriptions.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto set_description = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (set_description)
        set_description(GetCurrentThread(), win32::widen(name).c_str());
}

} // namespace glimbrel::platform
