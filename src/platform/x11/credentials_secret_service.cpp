// Secret Service through QtKeychain. Its jobs report through signals, so each call runs
// a local event loop on the calling thread with a time-out of its own.
#include "platform/credentials.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace glimbrel::platform {
namespace {

// What run() hands back. The error starts as NoError, so each path on which the job did not
// complete has to set another one, or the callers would take it for success.
struct JobOutcome {
    bool finished = false;
    bool timed_out = false;
    QKeychain::Error error = QKeychain::NoError;
    QString message;
    QByteArray data;
};

// Starts `job`, waits for it at most `timeout_ms`. A job that times out deletes itself
// whenever it ends.
template <typename Job, typename Reader>
JobOutcome run(Job* job, int timeout_ms, Reader read_data) {
    JobOutcome outcome;
    // Without an application object there is no event loop to wait in. The job was never started,
    // so it is deleted here; run() owns it from the moment it is passed in.
    if (!QCoreApplication::instance()) {
        delete job;
        outcome.finished = true;
        outcome.error = QKeychain::OtherError;
        outcome.message = QStringLiteral("no application object");
        return outcome;
    }
    // The job must outlive its finished signal, because its deletion is decided below, once it is
    // known whether it ended in time.
    job->setAutoDelete(false);
    QEventLoop loop;
    // Runs while the job is still alive and copies everything needed out of it. The loop is the
    // context object, which ties the connection to this call.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job*) {
        outcome.finished = true;
        outcome.error = job->error();
        outcome.message = job->errorString();
        outcome.data = read_data(job);
        loop.quit();
    });
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start(). The quit() would then come before exec() and have no
    // effect, and the wait would last until the time-out. While the loop runs, other events of
    // this thread are handled too, so callers can be re-entered.
    if (!outcome.finished)
        loop.exec();
    if (outcome.finished) {
        delete job;
    } else {
        // The handler refers to locals of this call, so it is cut off before they go away. The job
        // is still running and cannot be deleted here; from now on it cleans up after itself.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        outcome.timed_out = true;
        outcome.error = QKeychain::OtherError;
        outcome.message = QStringLiteral("the credential store did not answer in time");
    }
    return outcome;
}

// A missing entry gets its own flag, so that callers can tell it from a store that failed or
// stayed silent.
CredentialError to_error(const JobOutcome& outcome) {
    return {outcome.error == QKeychain::EntryNotFound, outcome.timed_out,
            outcome.message.toStdString()};
}

} // namespace

CredentialRead read_credential(const std::string& service, const std::string& name,
                               int timeout_ms) {
    auto* job = new QKeychain::ReadPasswordJob(QString::fromStdString(service));
    job->setKey(QString::fromStdString(name));
    // The reader is only called with the job passed to run(), so the cast back to the read job
    // holds.
    const auto outcome = run(job, timeout_ms, [](QKeychain::Job* j) {
        return static_cast<QKeychain::ReadPasswordJob*>(j)->binaryData();
    });
    CredentialRead result;
    if (outcome.error == QKeychain::NoError)
        result.value = outcome.data.toStdString();
    else
        result.error = to_error(outcome);
    return result;
}

std::optional<CredentialError> write_credential(const std::string& service, const std::string& name,
                                                const std::string& secret, int timeout_ms) {
    auto* job = new QKeychain::WritePasswordJob(QString::fromStdString(service));
    job->setKey(QString::fromStdString(name));
    job->setBinaryData(QByteArray::fromStdString(secret));
    // Writing yields no data, so the reader returns an empty array.
    const auto outcome = run(job, timeout_ms, [](QKeychain::Job*) { return QByteArray(); });
    if (outcome.error == QKeychain::NoError)
        return std::nullopt;
    return to_error(outcome);
}

std::optional<CredentialError> delete_credential(const std::string& service,
                                                 const std::string& name, int timeout_ms) {
    auto* job = new QKeychain::DeletePasswordJob(QString::fromStdString(service));
    job->setKey(QString::fromStdString(name));
    const auto outcome = run(job, timeout_ms, [](QKeychain::Job*) { return QByteArray(); });
    // An entry that is already gone counts as deleted, so deleting twice succeeds both times.
    if (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound)
        return std::nullopt;
    return to_error(outcome);
}

} // namespace glimbrel::platform
