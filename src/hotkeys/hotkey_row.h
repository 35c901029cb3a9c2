// A label and a HotkeyCapture for one action of the hotkey table.
#pragma once

#include <QWidget>

namespace glimbrel::hotkeys {

class HotkeyCapture;

class HotkeyRow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString hotkey READ hotkey)

  public:
    HotkeyRow(const QString& action_name, const QString& label, const QString& current_hotkey,
              QWidget* parent = nullptr);

    QString hotkey() const;
    QString action_name() const { return action_name_; }
    HotkeyCapture* button() const { return button_; }

  signals:
    void hotkey_changed(const QString& action, const QString& text);

  private:
    QString action_name_;
    HotkeyCapture* button_;
};

} // namespace glimbrel::hotkeys
