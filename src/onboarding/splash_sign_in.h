// The welcome splash's password sign-in, run on a background thread.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace glimbrel::onboarding {

struct SignInOutcome {
    bool signed_in = false;
    QString error; // ready to show when not signed in
};

// Signs in with the settings' install id and, on success, stores the account's tier and
// splash_completed. `deliver` gets the outcome on the GUI thread, by a queued call that is
// dropped when `receiver` is gone by then.
void start_sign_in(const QString& email, const QString& password, QObject* receiver,
                   std::function<void(const SignInOutcome&)> deliver);

} // namespace glimbrel::onboarding
