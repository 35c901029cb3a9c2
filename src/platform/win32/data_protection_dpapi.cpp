// The Data Protection API: the secret is sealed with a key of the user's Windows logon, so
// other users (and copies of the file on other machines) cannot read it.
#include "platform/data_protection.h"

#include <windows.h>

#include <dpapi.h>

namespace glimbrel::platform {
namespace {

DATA_BLOB blob(const std::string& bytes) {
    return {static_cast<DWORD>(bytes.size()),
            reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

std::string take(DATA_BLOB& out) {
    std::string bytes(reinterpret_cast<const char*>(out.pbData), out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return bytes;
}

} // namespace

std::optional<std::string> protect_for_user(const std::string& secret) {
    DATA_BLOB in = blob(secret);
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    return take(out);
}

std::optional<std::string> unprotect_for_user(const std::string& data) {
    DATA_BLOB in = blob(data);
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        return std::nullopt;
    return take(out);
}

} // namespace glimbrel::platform
