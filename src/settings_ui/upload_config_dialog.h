// "Upload Settings": the window in which the user lists, adds, removes, edits, tests and
// activates upload servers. Its opener shows it non-modal.
#pragma once

#include <QDialog>

namespace glimbrel::settings_ui {

class ServerListEditor;

class UploadConfigDialog : public QDialog {
    Q_OBJECT

  public:
    explicit UploadConfigDialog(QWidget* parent = nullptr);

  signals:
    // After every add, remove and save.
    void servers_changed();

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    ServerListEditor* _editor;
};

} // namespace glimbrel::settings_ui
