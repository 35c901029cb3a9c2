// The painted cards under each tutorial page's title: a feature with its drawn icon or key
// text, or a hotkey with its key cap (the capture page).
#pragma once

#include "onboarding/card_icons.h"
#include "widgets/painted_text.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace glimbrel::onboarding {

class FeatureCard : public QWidget, public widgets::PaintsTexts {
    Q_OBJECT

  public:
    // `key_text` is shown in the disc when `icon` is None.
    FeatureCard(CardIcon icon, const QString& key_text, const QString& title, const QString& desc,
                const QColor& accent, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QList<widgets::PaintedText> painted_texts() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    CardIcon _icon;
    QString _key_text;
    QString _title;
    QString _desc;
    QColor _accent;
};

class HotkeyBadge : public QWidget, public widgets::PaintsTexts {
    Q_OBJECT

  public:
    HotkeyBadge(const QString& keys, const QString& label, const QString& desc,
                const QColor& accent, QWidget* parent = nullptr);

    const QString& keys() const { return _keys; }
    QList<widgets::PaintedText> painted_texts() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString _keys;
    QString _label;
    QString _desc;
    QColor _accent;
};

} // namespace glimbrel::onboarding
