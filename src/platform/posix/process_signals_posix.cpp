#include "platform/process_signals.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <unwind.h>

// Everything below a signal handler uses only async-signal-safe calls (write, open, read,
// getdents64, tgkill, nanosleep) plus the unwinder, which is loaded ahead of time.
namespace glimbrel::platform {
namespace {

constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGILL, SIGABRT, SIGBUS, SIGFPE};
// A deep stack (a runaway recursion) is cut to its innermost and outermost frames: where
// it went wrong and how the thread got there.
constexpr int INNER_FRAMES = 64;
constexpr int OUTER_FRAMES = 64;
// A corrupt stack may never end.
constexpr long MAX_WALKED_FRAMES = 4'000'000;
constexpr size_t CRASH_STACK_SIZE = 64 * 1024;
// How long one thread may take to write its stack before the report goes on without it.
constexpr long THREAD_ANSWER_NS = 500'000'000;

int log_fd = -1; // -1 also when the log file is standard error itself
int dump_signal = 0;
std::atomic<pid_t> crashing_tid{0};
std::atomic<pid_t> answered_tid{0};
alignas(16) char alt_stack[CRASH_STACK_SIZE];

pid_t current_tid() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

void write_fd(int fd, const char* text, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, text, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

void emit(const char* text) {
    const size_t size = strlen(text);
    write_fd(STDERR_FILENO, text, size);
    if (log_fd >= 0)
        write_fd(log_fd, text, size);
}

void emit_number(long value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    *--p = '\0';
    const bool negative = value < 0;
    unsigned long rest = negative ? 0UL - static_cast<unsigned long>(value) : value;
    do {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (negative)
        *--p = '-';
    emit(p);
}

// "Thread 1234 (name):" with the name the thread gave itself.
void emit_thread_header(pid_t tid, const char* note) {
    char path[64] = "/proc/self/task/";
    char number[16];
    int len = 0;
    for (pid_t rest = tid; rest; rest /= 10)
        number[len++] = static_cast<char>('0' + rest % 10);
    char* p = path + strlen(path);
    while (len)
        *p++ = number[--len];
    strcpy(p, "/comm");
    char name[32] = "?";
    if (const int fd = open(path, O_RDONLY | O_CLOEXEC); fd >= 0) {
        const ssize_t n = read(fd, name, sizeof name - 1);
        name[n > 0 ? n : 0] = '\0';
        if (char* newline = strchr(name, '\n'))
            *newline = '\0';
        close(fd);
    }
    emit("Thread ");
    emit_number(tid);
    emit(" (");
    emit(name);
    emit(")");
    emit(note);
    emit(":\n");
}

struct Walk {
    void* inner[INNER_FRAMES];
    void* outer[OUTER_FRAMES]; // a ring: frame i at i % OUTER_FRAMES
    long count = 0;
};

_Unwind_Reason_Code on_frame(_Unwind_Context* context, void* data) {
    auto* walk = static_cast<Walk*>(data);
    void* pc = reinterpret_cast<void*>(_Unwind_GetIP(context));
    if (walk->count < INNER_FRAMES)
        walk->inner[walk->count] = pc;
    else
        walk->outer[(walk->count - INNER_FRAMES) % OUTER_FRAMES] = pc;
    return ++walk->count < MAX_WALKED_FRAMES ? _URC_NO_REASON : _URC_END_OF_STACK;
}

void emit_frames(void* const* frames, int count) {
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    if (log_fd >= 0)
        backtrace_symbols_fd(frames, count, log_fd);
}

void emit_backtrace() {
    Walk walk;
    _Unwind_Backtrace(on_frame, &walk);
    emit_frames(walk.inner,
                static_cast<int>(walk.count < INNER_FRAMES ? walk.count : INNER_FRAMES));
    const long beyond = walk.count - INNER_FRAMES;
    if (beyond > 0) {
        const long kept = beyond < OUTER_FRAMES ? beyond : OUTER_FRAMES;
        if (beyond > kept) {
            emit("\u2026 ");
            emit_number(beyond - kept);
            emit(" frames \u2026\n");
        }
        // In stack order, from the oldest kept frame of the ring on.
        void* ordered[OUTER_FRAMES];
        for (long i = 0; i < kept; ++i)
            ordered[i] = walk.outer[(beyond - kept + i) % OUTER_FRAMES];
        emit_frames(ordered, static_cast<int>(kept));
    }
    emit("\n");
}

void on_dump_request(int) {
    const int saved_errno = errno;
    const pid_t self = current_tid();
    emit_thread_header(self, "");
    emit_backtrace();
    answered_tid.store(self);
    errno = saved_errno;
}

void wait_for_answer(pid_t tid) {
    const timespec step{0, 1'000'000};
    for (long waited = 0; waited < THREAD_ANSWER_NS; waited += step.tv_nsec) {
        if (answered_tid.load() == tid)
            return;
        nanosleep(&step, nullptr);
    }
    emit("Thread ");
    emit_number(tid);
    emit(" gave no stack (it blocks signals or is stuck)\n\n");
}

// Asks every other thread of the process, one at a time, to write its own stack.
void dump_other_threads(pid_t self) {
    const int dir = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    alignas(8) char buffer[4096];
    for (;;) {
        const long size = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (size <= 0)
            break;
        for (long offset = 0; offset < size;) {
            struct linux_dirent64 {
                ino64_t d_ino;
                off64_t d_off;
                unsigned short d_reclen;
                unsigned char d_type;
                char d_name[];
            };
            const auto* entry = reinterpret_cast<const linux_dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            pid_t tid = 0;
            const char* c = entry->d_name;
            for (; *c >= '0' && *c <= '9'; ++c)
                tid = tid * 10 + (*c - '0');
            if (*c != '\0' || tid == 0 || tid == self)
                continue;
            answered_tid.store(0);
            if (syscall(SYS_tgkill, getpid(), tid, dump_signal) == 0)
                wait_for_answer(tid);
        }
    }
    close(dir);
}

const char* signal_name(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    default:
        return "signal";
    }
}

void on_fatal_signal(int sig, siginfo_t*, void*) {
    const pid_t self = current_tid();
    pid_t expected = 0;
    if (!crashing_tid.compare_exchange_strong(expected, self)) {
        if (expected != self) {
            // Another thread is writing the report and will end the process.
            for (;;)
                pause();
        }
        // A fault while writing the report: die at once.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    emit("Fatal error: ");
    emit(signal_name(sig));
    emit(" (signal ");
    emit_number(sig);
    emit("); stacks of all threads follow\n\n");
    emit_thread_header(self, " crashed");
    emit_backtrace();
    dump_other_threads(self);
    // With the default action back, the fault (pending or re-executed) ends the process.
    signal(sig, SIG_DFL);
    raise(sig);
}

bool same_file(int a, int b) {
    struct stat sa {};
    struct stat sb {};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

void install_crash_handler(const std::string& log_path) {
    log_fd = open(log_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (log_fd >= 0 && same_file(log_fd, STDERR_FILENO)) {
        close(log_fd);
        log_fd = -1;
    }
    // The unwinder and backtrace_symbols_fd() load what they need on first use, which is not
    // safe inside a handler.
    Walk warm_up;
    _Unwind_Backtrace(on_frame, &warm_up);
    void* frames[1];
    backtrace(frames, 1);

    // A stack overflow leaves no stack to run the handler on.
    stack_t stack{};
    stack.ss_sp = alt_stack;
    stack.ss_size = sizeof alt_stack;
    sigaltstack(&stack, nullptr);

    dump_signal = SIGRTMIN + 4;
    struct sigaction dump {};
    dump.sa_handler = on_dump_request;
    dump.sa_flags = SA_RESTART;
    sigemptyset(&dump.sa_mask);
    sigaction(dump_signal, &dump, nullptr);

    struct sigaction fatal {};
    fatal.sa_sigaction = on_fatal_signal;
    fatal.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&fatal.sa_mask);
    for (const int sig : FATAL_SIGNALS)
        sigaction(sig, &fatal, nullptr);
}

void give_thread_crash_stack() {
    // Taken back before the memory goes, when the thread ends.
    struct ThreadStack {
        std::unique_ptr<char[]> memory{new char[CRASH_STACK_SIZE]};
        ThreadStack() {
            stack_t stack{};
            stack.ss_sp = memory.get();
            stack.ss_size = CRASH_STACK_SIZE;
            sigaltstack(&stack, nullptr);
        }
        ~ThreadStack() {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
    };
    thread_local ThreadStack stack;
}

void ignore_interrupt() {
    signal(SIGINT, SIG_IGN);
}

void end_with_parent() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before the line above: the orphan was handed to init.
    if (getppid() == 1)
        _exit(1);
}

} // namespace glimbrel::platform
