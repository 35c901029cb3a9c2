// Shows the floating tooltip for the button under the pointer once it has rested there for
// TT_SHOW_DELAY. One manager serves every toolbar of the process.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace glimbrel::editor {

class ToolTipManager : public QObject {
    Q_OBJECT

  public:
    ToolTipManager();

    // (Re)starts the delay for `widget`; an earlier scheduled widget is forgotten.
    void schedule(QWidget* widget, const QString& label, const QString& shortcut = {},
                  const QString& description = {});
    // Stops the delay, forgets the widget and hides the panel.
    void cancel();
    // Stops and disconnects the timer for good and forgets the widget.
    void cleanup();

  private:
    void _show();

    QTimer _timer;
    QPointer<QWidget> _widget;
    QString _label;
    QString _shortcut;
    QString _description;
};

// The manager of the process, made on first use.
ToolTipManager* _get_tooltip_mgr();

// Drops the manager and destroys the tooltip panel; called when the application quits.
// Calling it again, or with nothing made yet, is harmless.
void cleanup_tooltips();

} // namespace glimbrel::editor
