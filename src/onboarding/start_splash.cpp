/*
 * Opens the splash from a one-shot timer and records it in an application property. Failures are
 * caught twice because open_splash runs later from the event loop, outside schedule_splash's try
 * block.
 */
#include "onboarding/start_splash.h"

#include "core/logging.h"
#include "onboarding/welcome_splash.h"

#include <QTimer>

namespace glimbrel::onboarding {
namespace {

constexpr int SPLASH_DELAY_MS = 400;

void open_splash(QApplication* app) {
    try {
        WelcomeSplash* splash = show_splash();
        app->setProperty(SPLASH_PROPERTY, QVariant::fromValue<QObject*>(splash));
        // Clears the property when the splash is destroyed, so it does not keep a dangling
        // pointer.
        QObject::connect(splash, &QObject::destroyed, app,
                         [app] { app->setProperty(SPLASH_PROPERTY, QVariant()); });
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("Splash init failed: {}", log::describe(e));
    }
}

} // namespace

void schedule_splash(QApplication& app) {
    try {
        if (!should_show_splash())
            return;
        QTimer::singleShot(SPLASH_DELAY_MS, &app, [app = &app] { open_splash(app); });
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("Splash init failed: {}", log::describe(e));
    }
}

} // namespace glimbrel::onboarding
