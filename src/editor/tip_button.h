// A push button that shows the floating tooltip, after the usual delay, while the pointer
// rests on it. Qt's own tooltip is cleared: the application hides those everywhere.
#pragma once

#include <QPushButton>
#include <QString>

namespace glimbrel::editor {

class TipButton : public QPushButton {
    Q_OBJECT

  public:
    explicit TipButton(const QString& text = {}, QWidget* parent = nullptr);

    void set_custom_tooltip(const QString& label, const QString& shortcut = {},
                            const QString& description = {});

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The pointer never leaves a button whose window closes under it.
    void hideEvent(QHideEvent* event) override;

  private:
    QString _tt_label;
    QString _tt_shortcut;
    QString _tt_description;
};

} // namespace glimbrel::editor
