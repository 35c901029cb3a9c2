// Reads what the Windows program left in the system, for the tests that drive it from
// outside (tests/e2e/windows). One question per run; the answer goes to standard output.
//   win32_probe hotkeys           the RegisterHotKey error of Ctrl+Alt+5, 6 and 7 (1409: taken)
//   win32_probe clipboard FILE    writes the clipboard's PNG format into FILE; prints every
//                                 format there, one a line: number, space, registered name
//                                 (none for the standard ones)
//   win32_probe credentials       the generic credentials, one a line: target, tab, user name
//   win32_probe trust FILE        adds the PEM certificate in FILE to the user's trusted roots,
//                                 as a user who trusts a CA does
#include <windows.h>

#include <wincred.h>
#include <wincrypt.h>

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
    // The registered format office programs and browsers read a PNG from.
    const HANDLE data = GetClipboardData(RegisterClipboardFormatW(L"PNG"));
    int code = 1;
    if (data) {
        const auto* bytes = static_cast<const char*>(GlobalLock(data));
        if (FILE* out = _wfopen(path, L"wb")) {
            std::fwrite(bytes, 1, GlobalSize(data), out);
            std::fclose(out);
            code = 0;
        }
        GlobalUnlock(data);
    }
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
        wchar_t name[128] = L"";
        GetClipboardFormatNameW(format, name, 128);
        std::printf("%u %ls\n", format, name);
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

int trust(const wchar_t* path) {
    FILE* in = _wfopen(path, L"rb");
    if (!in)
        return 1;
    std::string pem;
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;)
        pem.append(block, n);
    std::fclose(in);
    DWORD size = 0;
    if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                              nullptr))
        return 1;
    std::string der(size, '\0');
    CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER,
                         reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr);
    const HCERTSTORE roots =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT");
    if (!roots)
        return 1;
    const bool added = CertAddEncodedCertificateToStore(
        roots, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), size,
        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    if (!added)
        std::fprintf(stderr, "error %lu\n", GetLastError());
    CertCloseStore(roots, 0);
    return added ? 0 : 1;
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
    if (question == L"trust" && argc > 2)
        return trust(argv[2]);
    std::fprintf(stderr,
                 "usage: win32_probe hotkeys | clipboard FILE | credentials | trust FILE\n");
    return 2;
}
