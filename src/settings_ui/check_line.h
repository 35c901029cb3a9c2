// One line of the wizard's introduction: a gold tick and a text.
#pragma once

#include <QString>
#include <QWidget>

namespace glimbrel::settings_ui::self_host {

class Check : public QWidget {
    Q_OBJECT

  public:
    explicit Check(const QString& text, QWidget* parent = nullptr);
    QString text() const { return _text; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString _text;
};

} // namespace glimbrel::settings_ui::self_host
