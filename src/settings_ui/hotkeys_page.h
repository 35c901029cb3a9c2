// Hotkeys: the three capture hotkeys, recorded with hotkey rows; saving makes them live at
// once through the running controller.
#pragma once

#include "core/settings.h"

#include <QWidget>

#include <vector>

namespace glimbrel::hotkeys {
class HotkeyRow;
}

namespace glimbrel::settings_ui {

class HotkeysPage : public QWidget {
    Q_OBJECT

  public:
    HotkeysPage(const settings::Record& record, QWidget* parent = nullptr);

  private:
    void _reset_to_defaults();
    void _save();

    std::vector<hotkeys::HotkeyRow*> _rows;
};

} // namespace glimbrel::settings_ui
