// Secret Service through QtKeychain. Every job runs on one thread of its own: QtKeychain
// queues its jobs through a single executor object and hands each finished job back to the
// thread that executor lives on, so jobs started on several threads stall whenever the first
// thread is not running its event loop (a GUI thread waiting for a worker, for instance).
// Callers wait for the answer without running an event loop of their own, at most
// `timeout_ms`. A job that timed out still holds QtKeychain's queue until the store answers
// it or the D-Bus call gives up, so the jobs after it time out as well until then.
#include "core/credentials.h"

#include "core/worker_thread.h"

#include <QCoreApplication>
#include <QThread>
#include <qt6keychain/keychain.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace glimbrel::core {
namespace {

struct JobOutcome {
    bool timed_out = false;
    QKeychain::Error error = QKeychain::NoError;
    QString message;
    QByteArray data;
};

struct PendingJob {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    JobOutcome outcome;
};

// Started on first use, stopped when the application object goes.
class KeychainThread {
  public:
    static QObject* context() {
        static std::mutex mutex;
        std::lock_guard lock(mutex);
        if (!instance_) {
            instance_ = new KeychainThread;
            qAddPostRoutine([] {
                instance_->thread_.quit();
                // A thread that does not stop in time is left to the end of the process.
                if (instance_->thread_.wait(1000))
                    delete instance_;
                instance_ = nullptr;
            });
        }
        return instance_->context_;
    }

  private:
    KeychainThread() {
        thread_.setObjectName(QStringLiteral("credentials"));
        context_ = new QObject;
        context_->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
        // Direct: runs on the new thread as it starts.
        QObject::connect(&thread_, &QThread::started, [] { set_up_current_thread("credentials"); });
        thread_.start();
    }

    static inline KeychainThread* instance_ = nullptr;
    QThread thread_;
    QObject* context_ = nullptr;
};

using JobFactory = std::function<QKeychain::Job*()>;
using DataReader = std::function<QByteArray(QKeychain::Job*)>;

JobOutcome run(JobFactory make_job, DataReader read_data, int timeout_ms) {
    if (!QCoreApplication::instance())
        return {false, QKeychain::OtherError, QStringLiteral("no application object"), {}};
    auto pending = std::make_shared<PendingJob>();
    QMetaObject::invokeMethod(
        KeychainThread::context(),
        [pending, make_job = std::move(make_job), read_data = std::move(read_data)] {
            QKeychain::Job* job = make_job();
            job->setAutoDelete(true);
            QObject::connect(
                job, &QKeychain::Job::finished, job, [pending, read_data](QKeychain::Job* j) {
                    std::lock_guard lock(pending->mutex);
                    pending->outcome = {false, j->error(), j->errorString(), read_data(j)};
                    pending->finished = true;
                    pending->done.notify_all();
                });
            job->start();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(pending->mutex);
    if (!pending->done.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                [&] { return pending->finished; }))
        return {true,
                QKeychain::OtherError,
                QStringLiteral("the credential store did not answer in time"),
                {}};
    return pending->outcome;
}

QByteArray no_data(QKeychain::Job*) {
    return {};
}

CredentialError to_error(const JobOutcome& outcome) {
    return {outcome.error == QKeychain::EntryNotFound, outcome.message.toStdString(),
            outcome.timed_out};
}

} // namespace

CredentialRead read_credential(const std::string& service, const std::string& name,
                               int timeout_ms) {
    const auto outcome = run(
        [service = QString::fromStdString(service), name = QString::fromStdString(name)] {
            auto* job = new QKeychain::ReadPasswordJob(service);
            job->setKey(name);
            return job;
        },
        [](QKeychain::Job* j) { return static_cast<QKeychain::ReadPasswordJob*>(j)->binaryData(); },
        timeout_ms);
    CredentialRead result;
    if (outcome.error == QKeychain::NoError)
        result.value = outcome.data.toStdString();
    else
        result.error = to_error(outcome);
    return result;
}

std::optional<CredentialError> write_credential(const std::string& service, const std::string& name,
                                                const std::string& secret, int timeout_ms) {
    const auto outcome = run(
        [service = QString::fromStdString(service), name = QString::fromStdString(name),
         secret = QByteArray::fromStdString(secret)] {
            auto* job = new QKeychain::WritePasswordJob(service);
            job->setKey(name);
            job->setBinaryData(secret);
            return job;
        },
        no_data, timeout_ms);
    if (outcome.error == QKeychain::NoError)
        return std::nullopt;
    return to_error(outcome);
}

std::optional<CredentialError> delete_credential(const std::string& service,
                                                 const std::string& name, int timeout_ms) {
    const auto outcome = run(
        [service = QString::fromStdString(service), name = QString::fromStdString(name)] {
            auto* job = new QKeychain::DeletePasswordJob(service);
            job->setKey(name);
            return job;
        },
        no_data, timeout_ms);
    if (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound)
        return std::nullopt;
    return to_error(outcome);
}

} // namespace glimbrel::core
