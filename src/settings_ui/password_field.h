// A password input with an eye button over its right end that shows or hides the text.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace glimbrel::settings_ui {

// The eye picture, "show" or "hide" (crossed out); made once per mode and colour.
QIcon _eye_icon(const QString& mode, const QString& colour = "#9aa4b2");

class PasswordField : public QWidget {
    Q_OBJECT

  public:
    explicit PasswordField(const QString& placeholder = {}, QWidget* parent = nullptr);

    QString text() const;
    void set_text(const QString& value);
    void set_enabled(bool enabled);
    void set_focus();
    void returnPressed_connect(const std::function<void()>& handler);

    QLineEdit* input() const { return _input; }
    QToolButton* eye_button() const { return _eye; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void _toggle_visibility();
    void _place_eye();

    QLineEdit* _input = nullptr;
    QToolButton* _eye = nullptr;
    bool _visible = false;
};

} // namespace glimbrel::settings_ui
