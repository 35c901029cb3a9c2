#include "platform/private_socket.h"

#include "platform/win32/win32_parts.h"

#include <windows.h>

#include <memory>
#include <vector>

// Local sockets are named pipes here. The folder holds the lock file of the command pipe and
// names it: the pipe's name is the folder's path, which no other user's folder shares.
namespace glimbrel::platform {
namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The user a process runs as, as a copy of its SID; empty when it cannot be read.
std::vector<unsigned char> process_user(DWORD process_id) {
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    HANDLE raw_token = nullptr;
    if (!process || !OpenProcessToken(process.get(), TOKEN_QUERY, &raw_token))
        return {};
    const Handle token(raw_token);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return {bytes, bytes + GetLengthSid(sid)};
}

} // namespace

PrivateFolder private_socket_folder() {
    const wchar_t* base = _wgetenv(L"LOCALAPPDATA");
    if (!base || !*base)
        return {{}, "LOCALAPPDATA is not set"};
    const std::filesystem::path path = std::filesystem::path(base) / L"Glimbrel";
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // A junction or link planted in place of the folder is not followed.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return {{}, win32::narrow(path.wstring()) + " is not a folder of this user"};
    return {path, {}};
}

bool peer_is_this_user(std::intptr_t descriptor) {
    const auto pipe = reinterpret_cast<HANDLE>(descriptor);
    DWORD flags = 0;
    if (!GetNamedPipeInfo(pipe, &flags, nullptr, nullptr, nullptr))
        return false;
    ULONG peer = 0;
    const bool known = (flags & PIPE_SERVER_END) ? GetNamedPipeClientProcessId(pipe, &peer)
                                                 : GetNamedPipeServerProcessId(pipe, &peer);
    if (!known)
        return false;
    const std::vector<unsigned char> theirs = process_user(peer);
    return !theirs.empty() && theirs == process_user(GetCurrentProcessId());
}

} // namespace glimbrel::platform
