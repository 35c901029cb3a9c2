#include "settings_ui/saving.h"

#include "core/logging.h"
#include "core/settings.h"
#include "settings_ui/dialog_style.h"

namespace glimbrel::settings_ui {

bool store_or_warn(QWidget* parent, const char* what, const std::function<void()>& store) {
    try {
        store();
        warn_unstored_secrets(parent);
        return true;
    } catch (const std::exception& e) {
        log::get("glimbrel.settings_dialog")
            ->error("Could not save the {}: {}", what, log::describe(e));
        show_message(parent, QMessageBox::Warning, "Error",
                     QString("Could not save the settings:\n%1").arg(e.what()));
        return false;
    }
}

void warn_unstored_secrets(QWidget* parent) {
    if (settings::secrets_left_unstored() > 0)
        show_message(parent, QMessageBox::Warning, "Password not stored", NO_KEYRING_TEXT);
}

} // namespace glimbrel::settings_ui
