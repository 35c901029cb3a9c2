// Reads what the Windows program left in the system, for the tests that drive it from
// outside (tests/e2e/windows). One question per run; the answer goes to standard output.
//   win32_probe hotkeys           the RegisterHotKey error of Ctrl+Alt+5, 6 and 7 (1409: taken)
//   win32_probe clipboard FILE    writes the clipboard's image/png format into FILE, prints its
//   size win32_probe credentials       the generic credentials, one a line: target, tab, user name
#include <windows.h>

#include <wincred.h>

#include <cstdio>
#include <string>

namespace {

int hotkeys() {
    for (const UINT key : {UINT('5'), UINT('6'), UINT('7')}) {
        const bool taken = !RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_ALT, key);
        std::printf("%lu\n", taken ? GetLastError() : 0UL);
        if (!taken)
            UnregisterHotKey(nullptr, 1);
    }
    return 0;
}

int clipboard(const wchar_t* path) {
    if (!OpenClipboard(nullptr))
        return 1;
    // The toolkit offers PNG under its MIME name.
    const UINT png = RegisterClipboardFormatW(L"image/png");
    const HANDLE data = GetClipboardData(png);
    int code = 1;
    if (data) {
        const auto* bytes = static_cast<const char*>(GlobalLock(data));
        const SIZE_T size = GlobalSize(data);
        if (FILE* out = _wfopen(path, L"wb")) {
            std::fwrite(bytes, 1, size, out);
            std::fclose(out);
            std::printf("%zu\n", static_cast<std::size_t>(size));
            code = 0;
        }
        GlobalUnlock(data);
    } else {
        // What is there instead, for the failure message.
        for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
            wchar_t name[128] = L"";
            GetClipboardFormatNameW(format, name, 128);
            std::fprintf(stderr, "format %u %ls\n", format, name);
        }
    }
    CloseClipboard();
    return code;
}

int credentials() {
    DWORD count = 0;
    PCREDENTIALW* found = nullptr;
    if (!CredEnumerateW(nullptr, 0, &count, &found))
        return GetLastError() == ERROR_NOT_FOUND ? 0 : 1;
    for (DWORD i = 0; i < count; ++i)
        std::printf("%ls\t%ls\n", found[i]->TargetName,
                    found[i]->UserName ? found[i]->UserName : L"");
    CredFree(found);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring question = argc > 1 ? argv[1] : L"";
    if (question == L"hotkeys")
        return hotkeys();
    if (question == L"clipboard" && argc > 2)
        return clipboard(argv[2]);
    if (question == L"credentials")
        return credentials();
    std::fprintf(stderr, "usage: win32_probe hotkeys | clipboard FILE | credentials\n");
    return 2;
}
