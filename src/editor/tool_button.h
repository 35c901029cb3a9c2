// One checkable tool button of the toolbar: painted icon, blue while active.
#pragma once

#include "editor/tip_button.h"

namespace glimbrel::editor {

class ToolButton : public TipButton {
    Q_OBJECT

  public:
    ToolButton(const QString& kind, const QString& label, const QString& shortcut,
               const QString& description, QWidget* parent = nullptr);

    const QString& kind() const { return _kind; }
    void set_active(bool active) { setChecked(active); }

  private:
    QString _kind;
};

} // namespace glimbrel::editor
