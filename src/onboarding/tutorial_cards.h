// The painted cards under each tutorial page's title: a feature with its icon character,
// or a hotkey with its key cap (the capture page).
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace glimbrel::onboarding {

class FeatureCard : public QWidget {
    Q_OBJECT

  public:
    FeatureCard(const QString& icon_char, const QString& title, const QString& desc,
                const QColor& accent, QWidget* parent = nullptr);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString _icon;
    QString _title;
    QString _desc;
    QColor _accent;
};

class HotkeyBadge : public QWidget {
    Q_OBJECT

  public:
    HotkeyBadge(const QString& keys, const QString& label, const QString& desc,
                const QColor& accent, QWidget* parent = nullptr);

    const QString& keys() const { return _keys; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString _keys;
    QString _label;
    QString _desc;
    QColor _accent;
};

} // namespace glimbrel::onboarding
