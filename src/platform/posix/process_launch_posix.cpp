#include "platform/process_launch.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// A double fork: the middle child starts a new session and forks the program, then ends at
// once, so the program belongs to no one here and no zombie is left while this process
// goes on. Between fork and exec only async-signal-safe calls are made, since other threads
// of this process may hold locks at the moment of the fork.
namespace glimbrel::platform {
namespace {

[[noreturn]] void fail_child(int report_fd) {
    const int error = errno;
    // A short write to a pipe is atomic; nothing more can be done if it fails.
    [[maybe_unused]] const ssize_t written = write(report_fd, &error, sizeof error);
    _exit(127);
}

void close_on_exec_from(int first, int fd_limit) {
    if (close_range(first, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    for (int fd = first; fd < fd_limit; ++fd)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
}

[[noreturn]] void run_program(const char* path, char* const* argv, int report_fd, int fd_limit) {
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd < 0)
        fail_child(report_fd);
    for (const int target : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (dup2(null_fd, target) < 0)
            fail_child(report_fd);
    // Every other descriptor closes on exec, the report pipe too: a successful exec ends
    // the report empty.
    close_on_exec_from(STDERR_FILENO + 1, fd_limit);
    execv(path, argv);
    fail_child(report_fd);
}

} // namespace

std::optional<LaunchFailure> start_detached(const std::string& program,
                                            const std::vector<std::string>& arguments, bool) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    rlimit limit{};
    const int fd_limit = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
                             ? static_cast<int>(limit.rlim_cur)
                             : 65536;

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return LaunchFailure{std::strerror(errno)};
    const pid_t middle = fork();
    if (middle < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        return LaunchFailure{std::strerror(error)};
    }
    if (middle == 0) {
        close(report[0]);
        if (setsid() < 0)
            fail_child(report[1]);
        const pid_t child = fork();
        if (child < 0)
            fail_child(report[1]);
        if (child == 0)
            run_program(program.c_str(), argv.data(), report[1], fd_limit);
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error))
        return LaunchFailure{std::string(std::strerror(error)) + ": " + program};
    return std::nullopt;
}

} // namespace glimbrel::platform
