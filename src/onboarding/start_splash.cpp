/*
 * Checks at start-up whether the splash is due and, if so, arms a one-shot timer whose callback
 * shows it, publishes its pointer as an application property and then tells the caller's callback.
 */
#include "onboarding/start_splash.h"

#include "core/logging.h"
#include "onboarding/welcome_splash.h"

#include <QTimer>

namespace glimbrel::onboarding {
namespace {

constexpr int SPLASH_DELAY_MS = 400;

void open_splash(QApplication* app, const std::function<void(WelcomeSplash*)>& opened) {
    // Runs from the timer, after schedule_splash has returned, so that function's try block no
    // longer covers it.
    try {
        WelcomeSplash* splash = show_splash();
        app->setProperty(SPLASH_PROPERTY, QVariant::fromValue<QObject*>(splash));
        // The splash deletes itself on closing; the property is emptied then, rather than left
        // with a dangling pointer.
        QObject::connect(splash, &QObject::destroyed, app,
                         [app] { app->setProperty(SPLASH_PROPERTY, QVariant()); });
        if (opened)
            opened(splash);
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("Splash init failed: {}", log::describe(e));
    }
}

} // namespace

void schedule_splash(QApplication& app, std::function<void(WelcomeSplash*)> opened) {
    try {
        if (!should_show_splash())
            return;
        QTimer::singleShot(SPLASH_DELAY_MS, &app,
                           [app = &app, opened = std::move(opened)] { open_splash(app, opened); });
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("Splash init failed: {}", log::describe(e));
    }
}

} // namespace glimbrel::onboarding
