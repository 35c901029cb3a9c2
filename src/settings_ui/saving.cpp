#include "settings_ui/saving.h"

#include "core/logging.h"
#include "core/settings.h"
#include "settings_ui/dialog_style.h"

#include <QPushButton>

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
    if (settings::secrets_left_unstored() == 0)
        return;
    QMessageBox box(QMessageBox::Warning, "Password not stored", NO_KEYRING_TEXT, QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText("You can keep it encrypted on this computer instead. It is then "
                           "protected from other users, not from programs you run yourself.");
    QPushButton* keep = box.addButton("Keep Encrypted on This Computer", QMessageBox::AcceptRole);
    box.exec();
    if (box.clickedButton() != keep)
        return;
    bool kept = false;
    try {
        kept = settings::keep_secrets_on_this_computer();
    } catch (const std::exception& e) {
        log::get("glimbrel.settings_dialog")
            ->error("Could not keep secrets on this computer: {}", log::describe(e));
    }
    if (!kept)
        show_message(parent, QMessageBox::Warning, "Password not stored",
                     "The password could not be kept on this computer either; it lasts until "
                     "Glimbrel exits.");
}

} // namespace glimbrel::settings_ui
