// Upload: the server list and forms on the settings dialog.
#pragma once

#include "core/settings.h"

#include <QWidget>

namespace glimbrel::settings_ui {

class ServerListEditor;

class UploadPage : public QWidget {
    Q_OBJECT

  public:
    UploadPage(const settings::Record& record, QWidget* parent = nullptr);

    ServerListEditor* editor() const { return _editor; }

  private:
    ServerListEditor* _editor;
};

} // namespace glimbrel::settings_ui
