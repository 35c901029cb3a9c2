// Upload: the server list and forms on the settings dialog.
#pragma once

#include "core/settings.h"
#include "settings_ui/settings_page.h"

#include <QWidget>

namespace glimbrel::settings_ui {

class ServerListEditor;

class UploadPage : public QWidget, public SettingsPage {
    Q_OBJECT

  public:
    UploadPage(const settings::Record& record, QWidget* parent = nullptr);

    ServerListEditor* editor() const { return _editor; }
    bool has_unsaved_edits() const override;
    void reload(const settings::Record& record) override;

  private:
    ServerListEditor* _editor;
};

} // namespace glimbrel::settings_ui
