// A button that records one key combination as a hotkey string.
#pragma once

#include <QPushButton>

namespace glimbrel::hotkeys {

class HotkeyCapture : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString hotkey READ hotkey WRITE set_hotkey)

  public:
    explicit HotkeyCapture(const QString& current_hotkey = {}, QWidget* parent = nullptr);

    QString hotkey() const { return hotkey_; }
    // Stores and redraws without emitting hotkey_changed.
    void set_hotkey(const QString& text);
    bool capturing() const { return capturing_; }

  signals:
    void hotkey_changed(const QString& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void start_capture();
    void stop_capture(const QString& recorded);
    void show_look();

    QString hotkey_;
    bool capturing_ = false;
};

} // namespace glimbrel::hotkeys
