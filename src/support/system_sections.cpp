/*
 * Collects facts about the machine, the build and the environment as JSON sections. os_identity()
 * is the common source of the operating system's name, release and version, and the compiler and
 * library texts are chosen by the preprocessor when the program is built. Values that may hold
 * personal data pass through _mask_username or _hash16 before they enter a section.
 */
#include "support/system_sections.h"

#include "platform/system_info.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QtGlobal>

#include <array>
#include <cstdlib>
#include <thread>

namespace glimbrel::support {
namespace {

// LC_CTYPE sets the encoding of the C and C++ standard streams.
constexpr std::array<const char*, 17> ENV_ALLOW_LIST = {"OS",
                                                        "TZ",
                                                        "TMP",
                                                        "LANG",
                                                        "TEMP",
                                                        "LC_ALL",
                                                        "WINDIR",
                                                        "APPDATA",
                                                        "PATHEXT",
                                                        "CLIENTNAME",
                                                        "SESSIONNAME",
                                                        "COMPUTERNAME",
                                                        "LOCALAPPDATA",
                                                        "NUMBER_OF_PROCESSORS",
                                                        "PROCESSOR_IDENTIFIER",
                                                        "PROCESSOR_ARCHITECTURE",
                                                        "LC_CTYPE"};

// Qt reports kernel types in lower case, such as "winnt"; the three known ones get their usual
// names and any other passes through unchanged.
std::string os_name() {
    const QString kernel = QSysInfo::kernelType();
    if (kernel == "linux")
        return "Linux";
    if (kernel == "winnt")
        return "Windows";
    if (kernel == "darwin")
        return "Darwin";
    return kernel.toStdString();
}

// Clang must be tested first, because it also defines __GNUC__ on many platforms and would
// otherwise be reported as GCC. compiler_version() relies on the same order.
std::string compiler_name() {
#if defined(__clang__)
    return "Clang";
#elif defined(__GNUC__)
    return "GCC";
#elif defined(_MSC_VER)
    return "MSVC";
#else
    return "unknown";
#endif
}

std::string compiler_version() {
#if defined(__clang__)
    return "Clang " __clang_version__;
#elif defined(__GNUC__)
    return "GCC " __VERSION__;
#elif defined(_MSC_VER)
    return "MSVC " + std::to_string(_MSC_FULL_VER);
#else
    return "unknown";
#endif
}

// Tested apart from the compiler, since the two vary independently: Clang may build against
// libstdc++, libc++ or the MSVC library. The macros come from the library's own headers, so at
// least one standard header must be included above.
std::string standard_library() {
#if defined(_GLIBCXX_RELEASE)
    return "libstdc++ " + std::to_string(_GLIBCXX_RELEASE) + " (" + std::to_string(__GLIBCXX__) +
           ")";
#elif defined(_LIBCPP_VERSION)
    return "libc++ " + std::to_string(_LIBCPP_VERSION);
#elif defined(_MSVC_STL_VERSION)
    return "MSVC STL " + std::to_string(_MSVC_STL_VERSION);
#else
    return "unknown";
#endif
}

// Without a line break find() gives npos, and substr() then returns the whole text.
std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// applicationFilePath() needs an application object; before one exists the path is left empty.
std::string program_path() {
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath().toStdString()
                                        : std::string();
}

} // namespace

OsIdentity os_identity() {
    return {os_name(), QSysInfo::kernelVersion().toStdString(),
            QSysInfo::prettyProductName().toStdString()};
}

// For example, name "Linux", release "6.1.0" and version "Debian GNU/Linux 12" give
// "Linux-6.1.0-Debian GNU/Linux 12". The parts may hold hyphens themselves, so the line cannot be
// split back reliably.
std::string platform_text() {
    const OsIdentity os = os_identity();
    return os.name + "-" + os.release + "-" + os.version;
}

std::string runtime_text() {
    return first_line(compiler_version()) + ", " + standard_library();
}

// The host name enters only as the result of _hash16, not in plain text. cpu_count is 0 when the
// standard library cannot tell the number of hardware threads.
Payload system_section() {
    const OsIdentity os = os_identity();
    return {{"platform", os.name},
            {"platform_release", os.release},
            {"platform_version", os.version},
            {"arch", QSysInfo::currentCpuArchitecture().toStdString()},
            {"processor", platform::processor_name()},
            {"cpu_count", std::thread::hardware_concurrency()},
            {"total_ram_mb", platform::total_ram_mb()},
            {"hostname_hash", _hash16(QSysInfo::machineHostName().toStdString())}};
}

Payload os_section() {
    const OsIdentity os = os_identity();
    return {{"name", os.name}, {"version", os.version}, {"release", os.release}};
}

// An explicit empty object, so the section is written as {} and not as null.
Payload windows_section() {
    return Payload::object();
}

// "bits" is the pointer size of this build, not the machine's: 8-byte pointers give the text "64".
// "standard" is a number, for example 202002 for C++20.
Payload runtime_section() {
    return {
        {"version", first_line(compiler_version())}, {"executable", _mask_username(program_path())},
        {"implementation", compiler_name()},         {"bits", std::to_string(sizeof(void*) * 8)},
        {"standard_library", standard_library()},    {"standard", __cplusplus}};
}

// qVersion() is the Qt library loaded at run time and QT_VERSION_STR the one compiled against;
// they can differ when Qt is linked dynamically.
Payload qt_section(const UiSnapshot& ui) {
    return {{"qt_version", qVersion()}, {"qt_build_version", QT_VERSION_STR}, {"style", ui.style}};
}

// An unset variable gets no key at all, while one set to an empty text is still listed. Adding a
// name to the list is enough to report it.
Payload env_section() {
    Payload env = Payload::object();
    for (const char* name : ENV_ALLOW_LIST)
        if (const char* value = std::getenv(name))
            env[name] = _mask_username(value);
    return env;
}

} // namespace glimbrel::support
