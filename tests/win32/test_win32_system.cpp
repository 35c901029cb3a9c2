// What the system tells the diagnostics, against what the prefix was set up with
// (scripts/test-win32.sh): Windows 10 22H2 here, Windows 7 under the name
// test_win32_system_win7.exe. Also which backend the loader picks on Windows.
#include "platform/backend.h"
#include "platform/system_info.h"
#include "platform/windows_details.h"

#include "check.h"
#include "support.h"

#include <cstdlib>

namespace {

using namespace glimbrel::platform;

// The path has no hive in it, because local_machine_value already looks under the local machine
// root.
constexpr char CURRENT_VERSION[] = R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion)";

// The fields are unsigned long to match the %lu conversions in expected_version. Zero marks a part
// that was not read.
struct Expected {
    unsigned long major = 0, minor = 0, build = 0, revision = 0;
};

Expected expected_version() {
    Expected e;
    // sscanf stops at the first part that does not parse and leaves the rest at 0.
    // "10.0.19045.3803" fills all four fields, while an empty text fills none, which the check for
    // a nonzero major then reports.
    std::sscanf(support::environment("GLIMBREL_TEST_EXPECT_VERSION").c_str(), "%lu.%lu.%lu.%lu",
                &e.major, &e.minor, &e.build, &e.revision);
    return e;
}

void the_kernel_reports_the_version_of_the_prefix() {
    const Expected expected = expected_version();
    CHECK(expected.major != 0);
    const auto version = windows_version();
    CHECK(version.has_value());
    // The comparisons below dereference the optional, so the test has to end here when there is no
    // version.
    if (!version)
        return;
    CHECK_EQ(version->major, expected.major);
    CHECK_EQ(version->minor, expected.minor);
    CHECK_EQ(version->build, expected.build);
    // Wine's own Windows 7 claims to be a server; the 10 of the registry is a workstation.
    CHECK_EQ(version->product_type, expected.major == 10 ? 1 : 3);
    CHECK_EQ(version->service_pack, std::string(expected.major == 6 ? "Service Pack 1" : ""));
}

// Display affinity for exclusion exists from build 19041 on.
void exclusion_follows_the_build_number() {
    // Build 19045 expects true and Windows 7's 7601 expects false. The same threshold has to hold
    // inside the backend.
    const bool expected = expected_version().build >= 19041;
    CHECK_EQ(choose_backend(nullptr, "").backend->capture_exclusion_available(), expected);
}

void current_version_values_are_read_as_text() {
    // The "-" stands in for a missing value, so absence shows up as a failed comparison instead of
    // a read from an empty optional. These texts are literals and must change together with the
    // prefix.
    CHECK_EQ(local_machine_value(CURRENT_VERSION, "CurrentBuild").value_or("-"),
             std::string("19045"));
    CHECK_EQ(local_machine_value(CURRENT_VERSION, "UBR").value_or("-"), std::string("3803"));
    CHECK_EQ(local_machine_value(CURRENT_VERSION, "DisplayVersion").value_or("-"),
             std::string("22H2"));
    CHECK(!local_machine_value(CURRENT_VERSION, "ProductName").value_or("").empty());
    // A missing value in an existing key and a missing key must both give an empty optional, not
    // an empty string.
    CHECK(!local_machine_value(CURRENT_VERSION, "NoSuchValue").has_value());
    CHECK(!local_machine_value(R"(SOFTWARE\NoSuchKey)", "CurrentBuild").has_value());
}

void values_of_every_type_come_back_or_are_refused() {
    HKEY key = nullptr;
    // RegCreateKeyExW opens the key if it already exists, so a repeated run overwrites the values
    // below. Writing under HKEY_LOCAL_MACHINE needs the rights for it.
    CHECK(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\GlimbrelTest", 0, nullptr, 0,
                          KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS);
    const std::wstring text = L"Gr\u00f6\u00dfe \u2013 \u2713";
    // The number needs more than 32 bits: it is 78187493520, and a reader that kept only the low
    // half would return 878082192.
    const ULONGLONG big = 0x1234567890ULL;
    const BYTE binary[] = {1, 2, 3};
    const std::wstring expand = L"%SystemRoot%\\glimbrel";
    // The size is in bytes and includes the terminating null: 9 characters give (9 + 1) * 2 = 20.
    RegSetValueExW(key, L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   DWORD((text.size() + 1) * sizeof(wchar_t)));
    RegSetValueExW(key, L"Big", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&big), sizeof big);
    RegSetValueExW(key, L"Binary", 0, REG_BINARY, binary, sizeof binary);
    RegSetValueExW(key, L"Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand.c_str()),
                   DWORD((expand.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    // The expected text is UTF-8. The literal is split before the "e" because a hex escape takes
    // every hex digit that follows, so "\x9fe" would be read as one escape.
    CHECK_EQ(local_machine_value(R"(SOFTWARE\GlimbrelTest)", "Text").value_or("-"),
             std::string("Gr\xc3\xb6\xc3\x9f"
                         "e \xe2\x80\x93 \xe2\x9c\x93"));
    CHECK_EQ(local_machine_value(R"(SOFTWARE\GlimbrelTest)", "Big").value_or("-"),
             std::to_string(big));
    CHECK(!local_machine_value(R"(SOFTWARE\GlimbrelTest)", "Binary").has_value());
    // REG_EXPAND_SZ must come back with %SystemRoot% already replaced, here by the value in this
    // process's own environment.
    CHECK_EQ(local_machine_value(R"(SOFTWARE\GlimbrelTest)", "Expand").value_or("-"),
             support::environment("SystemRoot") + "\\glimbrel");
}

void memory_and_processor_are_the_machine_s() {
    const auto kib =
        std::strtoull(support::environment("GLIMBREL_TEST_MEMTOTAL_KB").c_str(), nullptr, 10);
    // strtoull returns 0 when the text has no digits, so a missing figure fails here.
    CHECK(kib > 0);
    // The division rounds down, so 2047 KiB counts as 1 MB, and total_ram_mb must round the same
    // way.
    CHECK_EQ(total_ram_mb(), std::uint64_t(kib / 1024));
    const std::string cpu = support::environment("GLIMBREL_TEST_CPU_MODEL");
    CHECK_EQ(processor_name(), cpu);
}

void the_session_is_a_local_one_with_the_user_s_rights() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    BOOL member = FALSE;
    CHECK(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0,
                                   0, 0, 0, 0, 0, &admins));
    // With a null token the check uses the calling thread's identity. It counts the Administrators
    // group only if it is enabled, so an account whose token has not been elevated is not a
    // member.
    CHECK(CheckTokenMembership(nullptr, admins, &member));
    FreeSid(admins);
    CHECK_EQ(user_is_admin(), bool(member));
    // This expects a local session, so the test fails when run over remote desktop.
    CHECK(!remote_session());
}

void the_loader_picks_the_windows_backend() {
    const auto plain = choose_backend(nullptr, "");
    CHECK_EQ(std::string(plain.backend->name()), std::string("win32"));
    CHECK_EQ(plain.note,
             std::string("platform backend: win32 (the Windows desktop shows a monitor)"));
    CHECK(!plain.warning);
    CHECK(plain.backend->create_global_hotkeys()->available());
    // An unknown name does not fail: the choice falls back to win32, sets the warning and explains
    // itself in the note. The whole note is compared, so a new backend name changes this text too.
    const auto x11 = choose_backend(nullptr, "x11");
    CHECK_EQ(std::string(x11.backend->name()), std::string("win32"));
    CHECK_EQ(x11.note, std::string("platform backend: win32 (GLIMBREL_PLATFORM=x11 names no "
                                   "backend (known: win32, null); the Windows desktop shows a "
                                   "monitor)"));
    CHECK(x11.warning);
    // "null" is a known name and is honoured, yet it still sets the warning, unlike the default
    // choice.
    const auto none = choose_backend(nullptr, "null");
    CHECK_EQ(std::string(none.backend->name()), std::string("null"));
    CHECK(none.warning);
}

} // namespace

int wmain() {
    // A test function runs only when it is listed here, and the result of the run becomes the exit
    // code.
    return check::run({
        {"the kernel reports the version of the prefix",
         the_kernel_reports_the_version_of_the_prefix},
        {"exclusion follows the build number", exclusion_follows_the_build_number},
        {"current version values are read as text", current_version_values_are_read_as_text},
        {"values of every type come back or are refused",
         values_of_every_type_come_back_or_are_refused},
        {"memory and processor are the machine's", memory_and_processor_are_the_machine_s},
        {"the session is a local one with the user's rights",
         the_session_is_a_local_one_with_the_user_s_rights},
        {"the loader picks the windows backend", the_loader_picks_the_windows_backend},
    });
}
