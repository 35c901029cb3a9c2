// Every worker thread of the program starts here, so a failure that escapes its work is
// logged ("Unhandled thread exception in <name>:") instead of ending the process.
#pragma once

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <string>
#include <utility>

namespace glimbrel {

// Runs `work` on a new detached thread called `name`. False when no thread could be started.
// The work must not touch widgets; it hands results back through queued signals or
// QMetaObject::invokeMethod.
bool start_worker(const std::string& name, std::function<void()> work);

// Runs `work` on a worker called `name` and hands what it returns to `done(*receiver, result)`
// on the GUI thread, unless `receiver` is gone by then. False when no worker could be started.
template <typename Receiver, typename Work, typename Done>
bool start_worker_for(Receiver* receiver, const std::string& name, Work work, Done done) {
    QPointer<Receiver> self(receiver);
    return start_worker(name, [self, work = std::move(work), done = std::move(done)] {
        auto result = work();
        // The check of `self` runs on the GUI thread, where the receiver lives and dies.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, done, result = std::move(result)] {
                if (self)
                    done(*self, result);
            },
            Qt::QueuedConnection);
    });
}

// What each worker runs: `work`, with anything that escapes it logged at CRITICAL.
void run_guarded(const std::string& name, const std::function<void()>& work);

// Runs first on every worker thread, with its name: the start-up code gives the thread its
// name in the operating system and its crash-report stack there. Set once, before the first
// worker starts.
void set_worker_thread_setup(void (*setup)(const std::string& name));
// Runs that setup on the calling thread: for threads not started by start_worker.
void set_up_current_thread(const std::string& name);

} // namespace glimbrel
