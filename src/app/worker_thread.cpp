/*
 * Runs work on detached, named threads and logs what it throws.
 */
#include "app/worker_thread.h"

#include "app/logging.h"
#include "platform/thread_name.h"

#include <system_error>
#include <thread>

namespace glimbrel {

// An exception that left a thread's function would end the whole process through std::terminate.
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
        // The thread owns its name and work, since it may outlive the caller.
        std::thread([name, work = std::move(work)] {
            platform::name_current_thread(name);
            run_guarded(name, work);
        }).detach();
        return true;
    } catch (const std::system_error&) {
        // No thread could be started, so the work has not run.
        return false;
    }
}

} // namespace glimbrel
