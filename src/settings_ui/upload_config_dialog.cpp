/*
 * Puts the two columns of a ServerListEditor side by side in a window of their own and passes its
 * servers_changed signal on. The editor is created first, with the settings as loaded at that
 * moment, because the layout code takes its columns from it. A file watch reloads the editor
 * later, and hiding the window cancels its connection test.
 */
#include "settings_ui/upload_config_dialog.h"

#include "settings_ui/dialog_style.h"
#include "settings_ui/server_list_editor.h"
#include "settings_ui/settings_file_watch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace glimbrel::settings_ui {

UploadConfigDialog::UploadConfigDialog(QWidget* parent)
    : QDialog(parent),
      _editor(new ServerListEditor({"Save", "Test URL: ", FormVariant::UploadWindow},
                                   settings::load_settings(), this)) {
    setObjectName("upload_config_dialog");
    set_up_window(this, "Upload Settings", {680, 560});

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* left = new QFrame(this);
    left->setObjectName("server_panel");
    left->setFixedWidth(200);
    left->setStyleSheet("#server_panel { background: #252525; }");
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(8, 8, 8, 8);
    left_layout->setSpacing(6);
    auto* heading = new QLabel("Upload Servers", left);
    heading->setStyleSheet("color: white; font-family: 'Segoe UI'; font-size: 11pt;"
                           " font-weight: bold; padding: 4px;");
    left_layout->addWidget(heading);
    // The list and its buttons were created as children of the dialog; adding their layout here
    // moves them into the panel.
    left_layout->addLayout(_editor->make_list_column(), 1);
    layout->addWidget(left);

    layout->addWidget(vertical_rule(this));

    auto* right = new QVBoxLayout();
    right->setContentsMargins(16, 12, 16, 12);
    right->addLayout(_editor->make_fields_column(), 1);
    layout->addLayout(right, 1);

    connect(_editor, &ServerListEditor::servers_changed, this,
            &UploadConfigDialog::servers_changed);
    // The list follows saves of other windows; fields with edits are left as they are.
    connect(new SettingsFileWatch(this), &SettingsFileWatch::changed, this, [this] {
        // reload drops edits, and this window has no banner to ask first. The window's own saves
        // arrive here as well and merely show the stored list again.
        if (!_editor->has_unsaved_edits())
            _editor->reload(settings::load_settings());
    });
}

// Ends a running test, so that its result does not open a box after the window was closed.
void UploadConfigDialog::hideEvent(QHideEvent* event) {
    // A spontaneous hide is the window being minimised, not closed.
    if (!event->spontaneous())
        _editor->cancel_test();
    QDialog::hideEvent(event);
}

} // namespace glimbrel::settings_ui
