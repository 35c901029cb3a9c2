// Writing the settings from a page's button: a failed write is logged and shown, and the
// page goes on.
#pragma once

#include <functional>

class QWidget;

namespace glimbrel::settings_ui {

// Runs `store`, which writes the settings file. On a failure, logs it (naming `what`) and
// shows a warning box over `parent`; then false.
bool store_or_warn(QWidget* parent, const char* what, const std::function<void()>& store);

} // namespace glimbrel::settings_ui
