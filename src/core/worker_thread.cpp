/*
 * Starts detached threads that first run the registered setup and then the work inside a catch-all
 * that logs what escapes. The setup pointer is shared by all threads, hence atomic; while it is
 * null the setup step is skipped.
 */
#include "core/worker_thread.h"

#include "core/logging.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace glimbrel {
namespace {

std::atomic<void (*)(const std::string&)> thread_setup{nullptr};

} // namespace

void set_worker_thread_setup(void (*setup)(const std::string& name)) {
    thread_setup = setup;
}

void set_up_current_thread(const std::string& name) {
    if (auto setup = thread_setup.load())
        setup(name);
}

void run_guarded(const std::string& name, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        log::get("glimbrel")
            ->critical("Unhandled thread exception in {}:\n{}", name, log::describe(e));
    } catch (...) {
        log::get("glimbrel")
            ->critical("Unhandled thread exception in {}:\n{}", name, "unknown exception");
    }
}

bool start_worker(const std::string& name, std::function<void()> work) {
    try {
        // The thread owns copies of the name and the work, because it can outlive the caller's
        // variables.
        std::thread([name, work = std::move(work)] {
            set_up_current_thread(name);
            run_guarded(name, work);
        }).detach();
        return true;
    } catch (const std::system_error&) {
        // The thread never began, so the work has not run.
        return false;
    }
}

} // namespace glimbrel
