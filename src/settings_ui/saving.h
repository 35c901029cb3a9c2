// Writing the settings from a page's button: a failed write is logged and shown, and the
// page goes on.
#pragma once

#include <functional>

class QWidget;

namespace glimbrel::settings_ui {

// Runs `store`, which writes the settings file. On a failure, logs it (naming `what`) and
// shows a warning box over `parent`; then false. A save that could not put a password in the
// credential store tells so (warn_unstored_secrets) and is still a success.
bool store_or_warn(QWidget* parent, const char* what, const std::function<void()>& store);

// When this thread's last save left secrets outside the credential store: a warning box over
// `parent` saying that they last only until the program exits.
void warn_unstored_secrets(QWidget* parent);

inline constexpr const char* NO_KEYRING_TEXT =
    "No keyring available: the password will be asked again after a restart.";

} // namespace glimbrel::settings_ui
