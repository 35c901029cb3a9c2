/*
 * Prepares folders, runs the helper program and reads the files that tests look at. Paths are
 * built from the running program's own folder, not the working directory. A helper that does not
 * start and a missing file come back as default values, not as exceptions.
 */
#include "platform/win32/win32_parts.h"

#include "support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace support {

std::wstring own_folder() {
    wchar_t path[MAX_PATH];
    const DWORD size = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, size);
    // The + 1 keeps the backslash: C:\t\a.exe gives C:\t\, ready for a name to be added.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::wstring scratch_folder(const std::wstring& name) {
    const std::wstring root = own_folder() + L"scratch\\";
    CreateDirectoryW(root.c_str(), nullptr);
    const std::wstring folder = root + name;
    // Only files: the tests never make folders inside their own.
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        // The listing also holds "." and "..", on which DeleteFileW simply fails.
        do {
            DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

std::wstring child_program() {
    return own_folder() + L"win32_child.exe";
}

// `exit_code` counts only when `finished` is true: a failed start leaves it 0, and a helper that
// overruns the time is ended.
ChildResult run_child(const std::wstring& arguments, DWORD timeout_ms, STARTUPINFOW* startup,
                      DWORD flags, bool inherit) {
    std::wstring command = L"\"" + child_program() + L"\" " + arguments;
    STARTUPINFOW plain{};
    plain.cb = sizeof plain;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessW(child_program().c_str(), command.data(), nullptr, nullptr, inherit, flags,
                        nullptr, nullptr, startup ? startup : &plain, &process))
        return {};
    CloseHandle(process.hThread);
    ChildResult result;
    result.finished = WaitForSingleObject(process.hProcess, timeout_ms) == WAIT_OBJECT_0;
    if (!result.finished)
        TerminateProcess(process.hProcess, 1);
    GetExitCodeProcess(process.hProcess, &result.exit_code);
    CloseHandle(process.hProcess);
    return result;
}

std::string read_file(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::wstring& path, const std::string& bytes) {
    std::ofstream(std::filesystem::path(path), std::ios::binary | std::ios::trunc) << bytes;
}

// The final line feed marks the file as complete, so the writer must end with one; a half-written
// file is read again 20 ms later. The default of 10000 ms allows 500 tries.
std::optional<std::string> wait_for_file(const std::wstring& path, DWORD timeout_ms) {
    for (DWORD waited = 0; waited < timeout_ms; waited += 20) {
        std::string bytes = read_file(path);
        if (!bytes.empty() && bytes.back() == '\n')
            return bytes;
        Sleep(20);
    }
    return std::nullopt;
}

// "a\r\nb\n" gives "a" and "b", with no empty line at the end.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result.push_back(line);
    }
    return result;
}

// An unset variable and an empty one both give an empty string.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace support
