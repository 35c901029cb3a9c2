// Starting the installer: the Windows quoting of its command line, and a detached start
// whose child records what it got (its arguments as the C runtime and the shell read them,
// its console, standard handles, job and inherited handles).
#include "platform/process_launch.h"
#include "platform/win32/win32_parts.h"

#include "check.h"
#include "support.h"

#include <shellapi.h>

#include <map>

namespace {

using namespace glimbrel::platform;

std::vector<std::string> shell_split(const std::string& line) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(win32::widen("program.exe " + line).c_str(), &count);
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i)
        result.push_back(win32::narrow(words[i]));
    // The array and its strings are one block, released by this single call.
    LocalFree(words);
    return result;
}

void the_command_line_reads_back_as_the_same_words() {
    // Words are quoted only when they are empty or hold a space or tab. Backslashes are doubled
    // only before a quote: the two in the "back" row become four, plus one that escapes the quote
    // itself. A trailing backslash in a quoted word is doubled as well, or it would escape the
    // closing quote, while the server path stays as it is.
    const struct {
        std::vector<std::string> words;
        std::string line;
    } rows[] = {
        {{"/VERYSILENT", "/SP-", "/AUTOUPGRADE=1"}, "/VERYSILENT /SP- /AUTOUPGRADE=1"},
        {{R"(C:\Program Files\Glimbrel\setup.exe)"}, R"("C:\Program Files\Glimbrel\setup.exe")"},
        {{""}, R"("")"},
        {{R"(say "hi")"}, R"("say \"hi\"")"},
        {{R"(a"b)"}, R"(a\"b)"},
        {{R"(C:\dir\ with\)"}, R"("C:\dir\ with\\")"},
        {{R"(back\\"quote)"}, R"(back\\\\\"quote)"},
        {{R"(\\server\share\x)"}, R"(\\server\share\x)"},
        {{"tab\there"}, "\"tab\there\""},
    };
    for (const auto& row : rows) {
        // Both directions are needed: the exact text shows that nothing is quoted without need,
        // and reading it back shows that the shell's rules agree with it.
        CHECK_EQ(windows_command_line(row.words), row.line);
        CHECK(shell_split(row.line) == row.words);
    }
}

// What the child wrote down: its words as read by the C runtime and by the shell, and facts kept
// as text. A fact missing from the file stays empty and so differs from both "0" and "1".
struct Record {
    std::vector<std::string> crt, shell;
    std::string console, in, out, err, in_job, inherited;
};

Record parse(const std::string& text) {
    Record r;
    // Maps each key to the field it fills. The pointers lead into r, so the map is of use only
    // within this function.
    const std::map<std::string, std::string*> facts{
        {"console", &r.console}, {"stdin", &r.in},      {"stdout", &r.out},
        {"stderr", &r.err},      {"in_job", &r.in_job}, {"inherited", &r.inherited}};
    for (const auto& line : support::lines(text)) {
        // Only the first space separates key and value, so a value may hold spaces: "crt say hi"
        // gives the word "say hi". A line without a space has an empty value, which is how an
        // empty argument survives.
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        // These two keys repeat, one line per word, and keep their order. Other keys set a single
        // fact, and unknown ones are skipped.
        if (key == "crt" || key == "shell")
            (key == "crt" ? r.crt : r.shell).push_back(value);
        else if (const auto fact = facts.find(key); fact != facts.end())
            *fact->second = value;
    }
    return r;
}

// The helper where an installer would lie: in a folder whose name has spaces and brackets.
std::wstring installer_copy() {
    const std::wstring folder = support::scratch_folder(L"Glimbrel Setup (x64) 2.1.6");
    const std::wstring copy = folder + L"glimbrel setup.exe";
    CopyFileW(support::child_program().c_str(), copy.c_str(), FALSE);
    return copy;
}

// Starts the program in its "argv" mode with a record file as the next word and the switches after
// it, then waits for that file. The result is empty both when the start fails and when no record
// appears; the failure parameter tells the two apart.
std::optional<Record> start_and_read(const std::wstring& program,
                                     const std::vector<std::string>& switches, bool leave_job,
                                     std::optional<LaunchFailure>* failure = nullptr) {
    const std::wstring record = support::scratch_folder(L"launch-record") + L"record.txt";
    std::vector<std::string> arguments{"argv", win32::narrow(record)};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    auto result = start_detached(win32::narrow(program), arguments, leave_job);
    // Written after a successful start too, so a caller that reuses its variable does not keep an
    // earlier failure.
    if (failure)
        *failure = result;
    if (result)
        return std::nullopt;
    // The start is detached and leaves nothing to wait on here, so the file's appearance is the
    // sign that the child ran.
    const auto text = support::wait_for_file(record);
    if (!text)
        return std::nullopt;
    return parse(*text);
}

void the_installer_gets_its_words_and_nothing_else() {
    const std::wstring program = installer_copy();
    // An inheritable handle of this process, which the installer must not get.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const std::wstring probe = support::scratch_folder(L"launch-probe") + L"probe.txt";
    HANDLE handle = CreateFileW(probe.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                CREATE_ALWAYS, 0, nullptr);
    char value[32];
    std::snprintf(value, sizeof value, "%llx", reinterpret_cast<unsigned long long>(handle));
    // The handle's value is put in the environment, in hexadecimal, where the child can look up
    // which handle to test for.
    SetEnvironmentVariableA("GLIMBREL_PROBE_HANDLE", value);

    // Besides plain switches these include the hard cases for quoting: a space with a backslash at
    // the end, quotes inside a word, and an empty last word.
    const std::vector<std::string> switches{"/VERYSILENT",
                                            "/SUPPRESSMSGBOXES",
                                            "/NORESTART",
                                            "/NOCANCEL",
                                            "/SP-",
                                            "/AUTOUPGRADE=1",
                                            R"(/DIR=C:\Program Files\Glimbrel\)",
                                            R"(say "hi")",
                                            ""};
    std::optional<LaunchFailure> failure;
    const auto record = start_and_read(program, switches, true, &failure);
    CHECK(!failure.has_value());
    // Closed only after the start, since the handle must be open while the child is created for
    // the test to mean anything.
    CloseHandle(handle);
    SetEnvironmentVariableA("GLIMBREL_PROBE_HANDLE", nullptr);
    CHECK(record.has_value());
    if (!record)
        return;
    std::vector<std::string> expected{win32::narrow(program), "argv"};
    // The record's path is chosen inside start_and_read, so it is taken from the record itself.
    // The size check keeps a short record from being read past its end; the comparison below then
    // fails instead.
    expected.push_back(record->crt.size() > 2 ? record->crt[2] : "");
    expected.insert(expected.end(), switches.begin(), switches.end());
    CHECK(record->crt == expected);
    CHECK(record->shell == expected);
    // Program, "argv" and record path, plus the nine switches.
    CHECK_EQ(record->crt.size(), std::size_t(12));
    CHECK_EQ(record->console, std::string("0")); // DETACHED_PROCESS
    CHECK_EQ(record->in, std::string("char"));   // the null device
    CHECK_EQ(record->out, std::string("char"));
    CHECK_EQ(record->err, std::string("char"));
    CHECK_EQ(record->inherited, std::string("0"));
}

void a_missing_installer_is_a_failure_with_the_system_text() {
    const auto failure =
        start_detached(win32::narrow(support::own_folder()) + "no such setup.exe", {}, true);
    CHECK(failure.has_value());
    if (failure) {
        CHECK(failure->message.starts_with("error 2"));
        // A missing file must not look like the refusal with error 5, which sets this flag in the
        // job test.
        CHECK(!failure->access_denied);
    }
}

// Last: the test process then stays in the job. With breaking away allowed the installer
// leaves the job; where the job forbids it the start is refused with error 5, and the
// start without CREATE_BREAKAWAY_FROM_JOB works and stays in the job.
void breaking_away_from_the_job_and_the_refusal() {
    const std::wstring program = installer_copy();
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // With this limit a child may leave the job if its start asks for it; a child that does not
    // ask is in the job like its parent.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    CHECK(SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits));
    CHECK(AssignProcessToJobObject(job, GetCurrentProcess()));

    auto record = start_and_read(program, {}, true);
    // "0" and "1" are the child's own answers to whether it is in a job, so the two starts differ
    // only in the leave_job argument.
    CHECK(record && record->in_job == "0");
    record = start_and_read(program, {}, false);
    CHECK(record && record->in_job == "1");

    // Clears the permission on the same job. This process is still in it, so the next starts come
    // under the new limit.
    limits.BasicLimitInformation.LimitFlags = 0;
    CHECK(SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits));
    std::optional<LaunchFailure> failure;
    record = start_and_read(program, {}, true, &failure);
    CHECK(failure.has_value());
    if (failure) {
        CHECK(failure->access_denied);
        CHECK(failure->message.starts_with("error 5"));
    }
    // The same variable is passed again, and the successful start must empty it.
    record = start_and_read(program, {}, false, &failure);
    CHECK(!failure.has_value());
    CHECK(record && record->in_job == "1");
}

} // namespace

int wmain() {
    return check::run({
        {"the command line reads back as the same words",
         the_command_line_reads_back_as_the_same_words},
        {"the installer gets its words and nothing else",
         the_installer_gets_its_words_and_nothing_else},
        {"a missing installer is a failure with the system text",
         a_missing_installer_is_a_failure_with_the_system_text},
        {"breaking away from the job and the refusal", breaking_away_from_the_job_and_the_refusal},
    });
}
