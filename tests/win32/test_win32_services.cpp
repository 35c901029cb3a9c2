// The services of the operating system: data protection, the credential store, thread
// names, the shell, the crash report, standard streams and the console's interrupt.
#include "platform/data_protection.h"
#include "platform/process_signals.h"
#include "platform/shell.h"
#include "platform/thread_name.h"
#include "platform/win32/win32_parts.h"

#include "check.h"
#include "support.h"

#include <tlhelp32.h>
#include <wincred.h>

#include <map>
#include <thread>

namespace {

using namespace glimbrel::platform;
using support::lines;

const std::string TOKEN = "gb_tok_4f1c9e2a7d3b-secret";

// The fallback token file as the service client writes it: only the protected bytes.
void the_token_file_never_holds_the_token_in_the_clear() {
    const auto sealed = protect_for_user(TOKEN);
    CHECK(sealed.has_value());
    if (!sealed)
        return;
    const std::wstring file = support::scratch_folder(L"dpapi") + L"token.dat";
    support::write_file(file, *sealed);
    const std::string on_disk = support::read_file(file);
    CHECK_EQ(on_disk.size(), sealed->size());
    CHECK(on_disk.find(TOKEN) == std::string::npos);
    CHECK(on_disk.find("4f1c9e2a7d3b") == std::string::npos);
    CHECK_EQ(unprotect_for_user(on_disk).value_or("-"), TOKEN);
    // Each sealing is new, and the empty secret round-trips as well.
    CHECK(protect_for_user(TOKEN) != sealed);
    CHECK_EQ(unprotect_for_user(protect_for_user("").value_or("")).value_or("-"), std::string());
}

void altered_or_foreign_bytes_are_refused() {
    const std::string sealed = protect_for_user(TOKEN).value_or("");
    CHECK(!sealed.empty());
    // In the sealed secret and in its signature at the end (Wine does not check every
    // header field, so those are not altered here).
    for (const std::size_t from_end : {1, 30}) {
        std::string altered = sealed;
        altered[altered.size() - from_end] ^= 0x20;
        CHECK(!unprotect_for_user(altered).has_value());
    }
    CHECK(!unprotect_for_user(sealed.substr(0, sealed.size() - 1)).has_value());
    CHECK(!unprotect_for_user(TOKEN).has_value()); // a token file in the clear
    CHECK(!unprotect_for_user("").has_value());
}

// The store QtKeychain's Windows backend writes to: generic credentials of the user.
void credentials_round_trip_through_the_credential_manager() {
    std::wstring target = L"glimbrel-test/access_token";
    auto write = [&](const std::string& secret) {
        CREDENTIALW credential{};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = target.data();
        credential.UserName = const_cast<wchar_t*>(L"access_token");
        credential.CredentialBlobSize = static_cast<DWORD>(secret.size());
        credential.CredentialBlob = reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()));
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        return CredWriteW(&credential, 0);
    };
    auto read = [&]() -> std::optional<std::string> {
        CREDENTIALW* credential = nullptr;
        if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential))
            return std::nullopt;
        std::string secret(reinterpret_cast<const char*>(credential->CredentialBlob),
                           credential->CredentialBlobSize);
        CredFree(credential);
        return secret;
    };
    CHECK(write(TOKEN));
    CHECK_EQ(read().value_or("-"), TOKEN);
    CHECK(write("replaced"));
    CHECK_EQ(read().value_or("-"), std::string("replaced"));
    CHECK(CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0));
    CHECK(!read().has_value());
    CHECK_EQ(GetLastError(), DWORD(ERROR_NOT_FOUND));
}

// The SDK headers at hand do not declare it yet.
std::string description_of(HANDLE thread) {
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto get_description = reinterpret_cast<GetDescription>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    PWSTR description = nullptr;
    if (!get_description || FAILED(get_description(thread, &description)))
        return "-";
    std::string name = win32::narrow(description);
    LocalFree(description);
    return name;
}

void threads_carry_the_name_they_give_themselves() {
    std::string seen;
    std::thread worker([&] {
        name_current_thread("upload-worker \xe2\x86\x91 #1"); // non-ASCII is kept
        seen = description_of(GetCurrentThread());
    });
    worker.join();
    CHECK_EQ(seen, std::string("upload-worker \xe2\x86\x91 #1"));
    const std::string long_name(200, 'x');
    std::thread([&] {
        name_current_thread(long_name);
        seen = description_of(GetCurrentThread());
    }).join();
    CHECK_EQ(seen, long_name);
}

std::map<DWORD, std::wstring> processes() {
    std::map<DWORD, std::wstring> result;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        result[entry.th32ProcessID] = entry.szExeFile;
    CloseHandle(snapshot);
    return result;
}

// Anything but a web or mail address, or a folder, would be started as a program.
void the_shell_opens_only_addresses_and_folders() {
    const std::wstring scratch = support::scratch_folder(L"shell");
    const std::string program = win32::narrow(support::child_program());
    const std::string marker = win32::narrow(scratch) + "ran.txt";
    CHECK(!open_url(program));
    CHECK(!open_url("file:///" + program));
    CHECK(!open_url("\"" + program + "\" argv " + marker));
    CHECK(!open_url("javascript:alert(1)"));
    CHECK(!open_url("https://"));
    CHECK(!open_url("ms-settings:privacy"));
    CHECK(!open_folder(program));
    CHECK(!open_folder(win32::narrow(scratch) + "missing"));
    CHECK(!open_folder(""));
    Sleep(300);
    CHECK(support::read_file(win32::widen(marker).c_str()).empty());
    // A real folder goes to the file manager (Wine's explorer), started from a helper with
    // no standard handles, so that the file manager holds none of this test's output.
    STARTUPINFOW none{};
    none.cb = sizeof none;
    none.dwFlags = STARTF_USESTDHANDLES;
    const std::wstring folder = scratch.substr(0, scratch.size() - 1); // no trailing backslash
    const auto before = processes();
    const auto opened =
        support::run_child(L"open-folder \"" + folder + L"\"", 10000, &none, DETACHED_PROCESS);
    CHECK(opened.finished && opened.exit_code == 0);
    std::optional<DWORD> file_manager;
    for (int i = 0; i < 250 && !file_manager; ++i, Sleep(20))
        for (const auto& [id, name] : processes())
            if (!before.count(id) && _wcsicmp(name.c_str(), L"explorer.exe") == 0)
                file_manager = id;
    CHECK(file_manager.has_value());
    if (HANDLE process =
            OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, file_manager.value_or(0))) {
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

std::string crash_report(const wchar_t* mode, DWORD expected_exit) {
    const std::wstring log = support::scratch_folder(std::wstring(L"crash-") + mode) + L"log.txt";
    support::write_file(log, "earlier line\n");
    const auto result = support::run_child(std::wstring(mode) + L" \"" + log + L"\"", 20000,
                                           nullptr, CREATE_NO_WINDOW);
    CHECK(result.finished);
    CHECK_EQ(result.exit_code, expected_exit);
    return support::read_file(log);
}

void a_crash_reports_the_stacks_of_all_threads() {
    const std::string report = crash_report(L"crash", EXCEPTION_ACCESS_VIOLATION);
    CHECK(report.starts_with("earlier line\n")); // appended
    CHECK(report.find("Fatal error: access violation (0xC0000005); stacks of all threads "
                      "follow") != std::string::npos);
    CHECK(report.find(" (main) crashed:\n  #0 win32_child.exe+0x") != std::string::npos);
    CHECK(report.find(" (crash-helper):\n  #0 ") != std::string::npos);
    // The crashed thread's stack goes down to the program's entry.
    const auto from = report.find("crashed:");
    const auto to = report.find("\n\n", from);
    int frames = 0;
    for (const auto& line : lines(report.substr(from, to - from)))
        frames += line.starts_with("  #");
    CHECK(frames >= 3);

    const std::string aborted = crash_report(L"abort", 3);
    CHECK(aborted.find("Fatal error: abort") != std::string::npos);
    CHECK(aborted.find(" crashed:\n  #0 ") != std::string::npos);
}

// Started from the desktop, the program has no standard handles at all.
void missing_streams_go_to_the_log_file() {
    const std::wstring folder = support::scratch_folder(L"streams");
    const std::wstring log = folder + L"log.txt";
    STARTUPINFOW none{};
    none.cb = sizeof none;
    none.dwFlags = STARTF_USESTDHANDLES; // all three null
    auto result = support::run_child(L"streams \"" + log + L"\"", 10000, &none, DETACHED_PROCESS);
    CHECK(result.finished && result.exit_code == 0);
    CHECK_EQ(support::read_file(log),
             std::string("line on standard output\nline on standard error\n"));

    // A stream the process has stays where it goes.
    const std::wstring given = folder + L"stdout.txt";
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE out = CreateFileW(given.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                             CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW some = none;
    some.hStdOutput = out;
    DeleteFileW(log.c_str());
    result = support::run_child(L"streams \"" + log + L"\"", 10000, &some, DETACHED_PROCESS, true);
    CloseHandle(out);
    CHECK(result.finished && result.exit_code == 0);
    CHECK_EQ(support::read_file(given), std::string("line on standard output\n"));
    CHECK_EQ(support::read_file(log), std::string("line on standard error\n"));
}

// The helper's exit code when it was still there after the key.
constexpr DWORD SURVIVED = 42;

BOOL WINAPI survive(DWORD) {
    return TRUE;
}

// Ctrl+C in the console (test-win32.sh gives the tests one) ends a process that did not
// ask otherwise, and not this one. Wine does not deliver Ctrl+Break that way.
void the_interrupt_key_does_not_end_the_program() {
    CHECK(SetConsoleCtrlHandler(survive, TRUE)); // this process sees the key as well
    const auto plain = support::run_child(L"interrupt default");
    const auto kept = support::run_child(L"interrupt ignore");
    CHECK(plain.finished && kept.finished);
    CHECK(plain.exit_code != SURVIVED); // Windows: STATUS_CONTROL_C_EXIT, Wine: 0
    CHECK_EQ(kept.exit_code, SURVIVED);
    SetConsoleCtrlHandler(survive, FALSE);
}

} // namespace

int wmain() {
    return check::run({
        {"the token file never holds the token in the clear",
         the_token_file_never_holds_the_token_in_the_clear},
        {"altered or foreign bytes are refused", altered_or_foreign_bytes_are_refused},
        {"credentials round trip through the credential manager",
         credentials_round_trip_through_the_credential_manager},
        {"threads carry the name they give themselves",
         threads_carry_the_name_they_give_themselves},
        {"the shell opens only addresses and folders", the_shell_opens_only_addresses_and_folders},
        {"a crash reports the stacks of all threads", a_crash_reports_the_stacks_of_all_threads},
        {"missing streams go to the log file", missing_streams_go_to_the_log_file},
        {"the interrupt key does not end the program", the_interrupt_key_does_not_end_the_program},
    });
}
