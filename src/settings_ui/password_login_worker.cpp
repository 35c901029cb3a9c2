/*
 * Makes one blocking login call on the worker thread and ends with exactly one of two signals,
 * success with the account record or failure with a message and a code. The arguments are const
 * copies, so run() shares no changing state with the caller.
 */
#include "settings_ui/password_login_worker.h"

#include "account/auth_client.h"
#include "core/logging.h"

namespace glimbrel::settings_ui {

PasswordLoginWorker::PasswordLoginWorker(std::string email, std::string password,
                                         std::string install_id, bool keep_signed_in)
    : _email(std::move(email)), _password(std::move(password)), _install_id(std::move(install_id)),
      _keep_signed_in(keep_signed_in) {
    // Needed for handing the record to a receiver on another thread.
    qRegisterMetaType<account::Record>();
    // Once finished, the object goes away by itself, so callers must not keep or delete the
    // pointer.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void PasswordLoginWorker::run() {
    try {
        emit login_succeeded(
            account::login_with_password(_email, _password, _install_id, _keep_signed_in));
    } catch (const account::LoginError& e) {
        // A LoginError keeps its code for the receiver; other exceptions are logged and get the
        // code "unknown".
        emit login_failed(QString::fromStdString(e.what()), QString::fromStdString(e.code()));
    } catch (const std::exception& e) {
        log::get("glimbrel.account")->error("login worker unexpected error: {}", log::describe(e));
        emit login_failed("Unexpected error: " + QString::fromStdString(e.what()), "unknown");
    }
}

} // namespace glimbrel::settings_ui
