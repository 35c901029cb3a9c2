// A child process for the start-up tests: runs the real start-up steps, then misbehaves
// as its first argument asks.
#include "app/start.h"
#include "core/worker_thread.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>

namespace {

std::atomic<int> started{0};

// Two workers that stay alive until the process dies, so the report has their stacks.
void start_idle_workers() {
    for (const char* name : {"probe-a", "probe-b"})
        glimbrel::start_worker(name, [] {
            ++started;
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        });
    while (started < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void fault(const char* kind) {
    static volatile int* volatile nowhere = nullptr;
    static volatile int zero = 0;
    static volatile int numerator = 7;
    if (!std::strcmp(kind, "segv"))
        *nowhere = 1;
    else if (!std::strcmp(kind, "fpe"))
        std::printf("%d\n", numerator / zero);
    else if (!std::strcmp(kind, "ill"))
        __builtin_trap();
    else if (!std::strcmp(kind, "abort"))
        std::abort();
    else if (!std::strcmp(kind, "bus"))
        std::raise(SIGBUS);
}

} // namespace

// Exported (the probe links with its symbols visible), so the crash report names it.
// Never reaches its end: the stack runs out first.
volatile int recursion_end = 1 << 30;
extern "C" __attribute__((noinline)) int probe_recurse(int depth) {
    volatile char frame[128];
    frame[depth % sizeof frame] = static_cast<char>(depth);
    return depth < recursion_end ? probe_recurse(depth + 1) + frame[0] : 0;
}

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    glimbrel::app::prepare_process();

    if (!std::strcmp(mode, "streams")) {
        std::printf("probe wrote to standard output\n");
        std::fprintf(stderr, "probe wrote to standard error\n");
        return 0;
    }
    if (!std::strcmp(mode, "interrupt")) {
        std::raise(SIGINT);
        std::printf("alive after SIGINT\n");
        return 0;
    }
    if (!std::strcmp(mode, "crash") && argc > 2) {
        start_idle_workers();
        if (argc > 3 && !std::strcmp(argv[3], "in-worker")) {
            glimbrel::start_worker("probe-crasher", [kind = argv[2]] {
                if (!std::strcmp(kind, "overflow"))
                    probe_recurse(1);
                fault(kind);
            });
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        fault(argv[2]);
    }
    return 2;
}
