/*
 * Runs a write and turns a thrown std::exception into a log line, a warning box and a false
 * result, so the calling page needs no try block of its own.
 */
#include "settings_ui/saving.h"

#include "core/logging.h"
#include "settings_ui/dialog_style.h"

namespace glimbrel::settings_ui {

bool store_or_warn(QWidget* parent, const char* what, const std::function<void()>& store) {
    // Success means only that `store` returned without throwing. An exception not derived from
    // std::exception still passes to the caller.
    try {
        store();
        return true;
    } catch (const std::exception& e) {
        log::get("glimbrel.settings_dialog")
            ->error("Could not save the {}: {}", what, log::describe(e));
        show_message(parent, QMessageBox::Warning, "Error",
                     QString("Could not save the settings:\n%1").arg(e.what()));
        return false;
    }
}

} // namespace glimbrel::settings_ui
