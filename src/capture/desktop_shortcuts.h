// For desktops that give programs no global hotkeys (Wayland without the shortcuts portal):
// the commands to bind in the desktop's own keyboard settings, and where to bind them.
#pragma once

#include <QGroupBox>
#include <QString>

class QMessageBox;

namespace glimbrel::capture {

// The command line that runs `arguments` (e.g. "capture region") in the running copy: the
// bare program name when that is what the search path finds, else the program's full path,
// quoted where a shell would split or expand it.
QString command_for(const QString& arguments);

// What to bind and where, several lines of plain text.
QString desktop_shortcut_instructions();

// Adds a "Copy command" button to `box` that puts the area-capture command on the clipboard
// and leaves the box open.
void add_copy_command_button(QMessageBox* box);

// The Hotkeys page's card for such desktops: the instructions and, per capture mode, the
// command with its "Copy command" button.
class DesktopShortcutsCard : public QGroupBox {
    Q_OBJECT

  public:
    explicit DesktopShortcutsCard(QWidget* parent = nullptr);
};

} // namespace glimbrel::capture
