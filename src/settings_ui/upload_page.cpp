/*
 * Shows a ServerListEditor as a framed page and passes the has_unsaved_edits and reload calls of
 * the page interface straight to it, so the editor holds all the state.
 */
#include "settings_ui/upload_page.h"

#include "settings_ui/page_frame.h"
#include "settings_ui/server_list_editor.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

namespace glimbrel::settings_ui {

UploadPage::UploadPage(const settings::Record& record, QWidget* parent)
    : QWidget(parent), _editor(new ServerListEditor(
                           {"Save Server", "URL: ", FormVariant::SettingsDialog}, record, this)) {
    QVBoxLayout* layout =
        frame_page(this, "Upload Servers", "Configure where screenshots are uploaded");
    auto* columns = new QHBoxLayout();
    columns->setSpacing(16);
    // The list keeps its width, and the stretch given to the fields column below sends extra space
    // to the form.
    _editor->list()->setFixedWidth(180);
    columns->addLayout(_editor->make_list_column());
    columns->addLayout(_editor->make_fields_column(), 1);
    layout->addLayout(columns, 1);
}

bool UploadPage::has_unsaved_edits() const {
    return _editor->has_unsaved_edits();
}

void UploadPage::reload(const settings::Record& record) {
    _editor->reload(record);
}

} // namespace glimbrel::settings_ui
