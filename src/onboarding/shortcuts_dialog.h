// The read-only reference of the editor's keyboard and mouse shortcuts and of the three
// capture hotkeys in force when it opens. It binds nothing.
#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>

namespace glimbrel::onboarding {

class ShortcutGroup;

class ShortcutsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit ShortcutsDialog(QWidget* parent = nullptr);

    const QList<ShortcutGroup*>& groups() const { return _groups; }

  private:
    QList<ShortcutGroup*> _groups;
};

// The opener's rule: raises the instance that `slot` holds, or makes one over `parent`
// (null for none) that is deleted when closed; shown non-modal either way.
QDialog* show_shortcuts(QPointer<QWidget>& slot, QWidget* parent = nullptr);

} // namespace glimbrel::onboarding
