// What the cross-built tests share: their folder, the helper program and files.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace support {

// The folder of the running test program, with a trailing backslash.
std::wstring own_folder();
// A fresh, empty folder beside the test program for the named test.
std::wstring scratch_folder(const std::wstring& name);
// The path of the helper program (win32_child.exe) built beside the tests.
std::wstring child_program();

struct ChildResult {
    DWORD exit_code = 0;
    bool finished = false;
};
// Runs the helper with the arguments (already quoted) and waits up to `timeout_ms`. The
// startup record says what standard handles it gets; null gives it the console's.
ChildResult run_child(const std::wstring& arguments, DWORD timeout_ms = 10000,
                      STARTUPINFOW* startup = nullptr, DWORD flags = 0, bool inherit = false);

std::string read_file(const std::wstring& path);
void write_file(const std::wstring& path, const std::string& bytes);
// Waits until the file exists and is not empty (a detached child writes it).
std::optional<std::string> wait_for_file(const std::wstring& path, DWORD timeout_ms = 10000);
std::vector<std::string> lines(const std::string& text);
std::string environment(const char* name);

} // namespace support
