// The dialogs an editor window opens: each non-modal, a child of the window and single per
// window. The dialogs come with their own modules; each maker below is where one joins.
#include "editor/editor_window.h"

#include <QDialog>

namespace glimbrel::editor {
namespace {

// Until the upload-server forms join, a bare window stands in for them so the way there
// (the menu entry, an upload without an active server) already works.
QWidget* make_upload_config_dialog(QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName("upload_config_dialog");
    dialog->setWindowTitle("Upload Settings");
    dialog->resize(480, 320);
    return dialog;
}

// The settings dialog at `initial_page`; null until the settings module joins.
QWidget* make_settings_dialog(QWidget*, int) {
    return nullptr;
}

// The shortcuts reference; null until the onboarding module joins.
QWidget* make_shortcuts_dialog(QWidget*) {
    return nullptr;
}

// Raises the open instance in `slot`, or makes one that is deleted when closed.
template <typename Make> void open_child(QPointer<QWidget>& slot, Make&& make) {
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

} // namespace

void EditorWindow::_open_settings() {
    open_child(_upload_config_dlg, [this] { return make_upload_config_dialog(this); });
}

void EditorWindow::_open_master_settings(int initial_page) {
    open_child(_master_settings_dlg,
               [this, initial_page] { return make_settings_dialog(this, initial_page); });
}

void EditorWindow::_open_shortcuts() {
    open_child(_shortcuts_dlg, [this] { return make_shortcuts_dialog(this); });
}

// The tutorial (modal, on this window) joins here with the onboarding module.
void EditorWindow::_open_tutorial() {}

} // namespace glimbrel::editor
