// Hotkeys: the three capture hotkeys, recorded with hotkey rows; saving makes them live at
// once through the running controller.
#pragma once

#include "core/settings.h"
#include "settings_ui/settings_page.h"

#include <QStringList>

#include <QWidget>

#include <vector>

namespace glimbrel::hotkeys {
class HotkeyRow;
}

namespace glimbrel::settings_ui {

class HotkeysPage : public QWidget, public SettingsPage {
    Q_OBJECT

  public:
    HotkeysPage(const settings::Record& record, QWidget* parent = nullptr);

    bool has_unsaved_edits() const override;
    void reload(const settings::Record& record) override;

  private:
    void _reset_to_defaults();
    void _save();
    QStringList _values() const;

    std::vector<hotkeys::HotkeyRow*> _rows;
    // _values() when the page last showed or saved them.
    QStringList _shown;
};

} // namespace glimbrel::settings_ui
