// The welcome splash at start-up: opened 400 ms after the event loop starts when
// splash_completed is false, and kept on the application object meanwhile.
#pragma once

#include <QApplication>

#include <functional>

namespace glimbrel::onboarding {

// The application property that holds the open splash (and so keeps it alive).
inline constexpr const char* SPLASH_PROPERTY = "_glimbrel_splash";

class WelcomeSplash;

// A failure is logged at debug level as "Splash init failed"; start-up goes on. `opened` is
// told of the splash once it is shown.
void schedule_splash(QApplication& app, std::function<void(WelcomeSplash*)> opened = {});

} // namespace glimbrel::onboarding
