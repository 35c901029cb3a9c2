// One painted group of the shortcuts reference: a title and rows of key cap + description.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

namespace glimbrel::onboarding {

using Shortcut = QPair<QString, QString>; // key text, description

class ShortcutGroup : public QWidget {
    Q_OBJECT

  public:
    ShortcutGroup(const QString& title, const QList<Shortcut>& shortcuts,
                  QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    const QString& title() const { return _title; }
    const QList<Shortcut>& shortcuts() const { return _shortcuts; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString _title;
    QList<Shortcut> _shortcuts;
};

} // namespace glimbrel::onboarding
