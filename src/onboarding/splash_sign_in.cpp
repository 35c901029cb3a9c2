/*
 * Runs the sign-in on a worker thread and brings its outcome back to the GUI thread. start_sign_in
 * copies its inputs into the worker, sign_in turns exceptions into a SignInOutcome, and hand_over
 * queues the delivery on the application object. A worker that fails to start takes the same
 * queued route, so the callback does not run inside start_sign_in.
 */
#include "onboarding/splash_sign_in.h"

#include "account/auth_client.h"
#include "core/logging.h"
#include "core/settings.h"
#include "core/worker_thread.h"

#include <QCoreApplication>
#include <QPointer>

namespace glimbrel::onboarding {
namespace {

const QString UNREACHABLE = "Can't reach Glimbrel. Check your internet and try again.";

// A missing key and a value that is not a string both give the fallback.
std::string text_of(const settings::Record& record, const char* key, const char* fallback) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : fallback;
}

SignInOutcome sign_in(const std::string& email, const std::string& password) {
    settings::Record record;
    settings::Record account;
    try {
        record = settings::load_settings();
        account = account::login_with_password(email, password, text_of(record, "install_id", ""));
    } catch (const account::LoginError& e) {
        // A login error's own text is shown to the user; other exceptions are logged and shown as
        // the general message.
        const QString message = QString::fromStdString(e.what());
        return {false, message.isEmpty() ? "Sign-in failed." : message};
    } catch (const std::exception& e) {
        log::get("glimbrel.account")->warn("splash sign-in failed: {}", log::describe(e));
        return {false, UNREACHABLE};
    }
    // The token is stored by now: a settings file that cannot be written does not undo
    // the sign-in.
    try {
        record["account_cached_tier"] = text_of(account, "tier", "free");
        record["splash_completed"] = true;
        settings::save_settings(record);
    } catch (const std::exception& e) {
        log::get("glimbrel.account")
            ->warn("settings not saved after sign-in: {}", log::describe(e));
    }
    return {true, {}};
}

void hand_over(QPointer<QObject> receiver, std::function<void(const SignInOutcome&)> deliver,
               SignInOutcome outcome) {
    // There is no application object before it is built or after it is destroyed; the outcome is
    // then dropped.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [receiver = std::move(receiver), deliver = std::move(deliver),
         outcome = std::move(outcome)] {
            // Tested in the queued call, on the thread that runs the callback, so a receiver
            // destroyed while the call waited is noticed.
            if (receiver)
                deliver(outcome);
        },
        Qt::QueuedConnection);
}

} // namespace

void start_sign_in(const QString& email, const QString& password, QObject* receiver,
                   std::function<void(const SignInOutcome&)> deliver) {
    QPointer<QObject> guard(receiver);
    const bool started =
        start_worker("splash sign-in", [guard, deliver, email = email.toStdString(),
                                        password = password.toStdString()]() mutable {
            hand_over(std::move(guard), std::move(deliver), sign_in(email, password));
        });
    // The worker lambda took copies, so guard and deliver are still intact here.
    if (!started)
        hand_over(guard, std::move(deliver), {false, UNREACHABLE});
}

} // namespace glimbrel::onboarding
