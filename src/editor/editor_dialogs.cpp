#include "editor/editor_dialogs.h"

#include <QDialog>

namespace glimbrel::editor {

QWidget* make_upload_config_dialog(QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName("upload_config_dialog");
    dialog->setWindowTitle("Upload Settings");
    dialog->resize(480, 320);
    return dialog;
}

QWidget* make_settings_dialog(QWidget*, int) {
    return nullptr;
}

QWidget* make_shortcuts_dialog(QWidget*) {
    return nullptr;
}

void open_child(QPointer<QWidget>& slot, const std::function<QWidget*()>& make) {
    if (!slot) {
        QWidget* dialog = make();
        if (!dialog)
            return;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        slot = dialog;
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
}

} // namespace glimbrel::editor
