/*
 * Builds, for each capture mode, a command line the user can bind in the desktop's own settings,
 * and offers it as plain text, as a message box button and as a settings card. The three get their
 * commands from command_for, so the text shown and the text copied agree.
 */
#include "capture/desktop_shortcuts.h"

#include "capture/capture_modes.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

namespace glimbrel::capture {
namespace {

// "capture WORD" of `mode`.
QString arguments(const ModeRow& mode) {
    return QStringLiteral("capture ") + QString::fromLatin1(mode.word);
}

constexpr const char* INTRO = "This desktop does not let programs set global hotkeys. Bind these "
                              "commands to keys in the desktop's own keyboard settings:";

QString where_to_bind() {
    return "GNOME: Settings → Keyboard → View and Customize Shortcuts → Custom Shortcuts.\n"
           "KDE Plasma: System Settings → Shortcuts → Add New → Command or Script.\n"
           "sway: a line in ~/.config/sway/config, for example\n    bindsym Print exec " +
           command_for(arguments(mode_row(CaptureMode::region)));
}

QPushButton* copy_button(const QString& command, QWidget* parent) {
    auto* button = new QPushButton("Copy command", parent);
    button->setAccessibleName("Copy command: " + command);
    return button;
}

// The button is also the connection's context and the lambda holds its own copy of the command, so
// nothing else has to outlive the click.
void copy_on_click(QPushButton* button, const QString& command) {
    QObject::connect(button, &QPushButton::clicked, button,
                     [command] { QGuiApplication::clipboard()->setText(command); });
}

// The desktops hand the command to a shell or its parser: a path with spaces, quotes or "$"
// must stay one word and run nothing else.
QString shell_word(const QString& word) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'. An
    // empty word fails the pattern above and comes out as '', still one word.
    return '\'' + QString(word).replace(u'\'', QStringLiteral("'\\''")) + '\'';
}

} // namespace

QString command_for(const QString& arguments) {
    // Both paths are compared in canonical form, so a symbolic link on the search path that leads
    // to the running program counts as the same copy.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString found = QStandardPaths::findExecutable("glimbrel");
    const bool on_path = !found.isEmpty() && QFileInfo(found).canonicalFilePath() == self;
    return (on_path || self.isEmpty() ? QStringLiteral("glimbrel") : shell_word(self)) + ' ' +
           arguments;
}

QString desktop_shortcut_instructions() {
    QString text = QString(INTRO) + '\n';
    // Both values go into one arg() call, so a path that itself contains "%2" is not filled in a
    // second time.
    for (const ModeRow& mode : capture_modes())
        text += QStringLiteral("\n    %1  (%2)")
                    .arg(command_for(arguments(mode)), QString::fromUtf8(mode.description));
    return text + "\n\n" + where_to_bind();
}

void add_copy_command_button(QMessageBox* box) {
    const QString command = command_for(arguments(mode_row(CaptureMode::region)));
    auto* button = copy_button(command, box);
    box->addButton(button, QMessageBox::ActionRole);
    // The box closes on any of its buttons; this one only copies.
    QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
    // Has to follow the disconnect above, which drops the connections of clicked and would take
    // this one with them.
    copy_on_click(button, command);
}

DesktopShortcutsCard::DesktopShortcutsCard(QWidget* parent)
    : QGroupBox("Desktop Shortcuts", parent) {
    auto* grid = new QGridLayout(this);
    auto* note = new QLabel(INTRO, this);
    note->setWordWrap(true);
    grid->addWidget(note, 0, 0, 1, 2);
    int row = 1;
    for (const ModeRow& mode : capture_modes()) {
        const QString line = command_for(arguments(mode));
        auto* label = new QLabel(line, this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setStyleSheet("font-family: 'Consolas';");
        label->setToolTip(QString::fromUtf8(mode.description));
        grid->addWidget(label, row, 0);
        auto* copy = copy_button(line, this);
        copy_on_click(copy, line);
        grid->addWidget(copy, row++, 1);
    }
    auto* where = new QLabel(where_to_bind(), this);
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The loop leaves row one past the last command, so this note gets a row of its own.
    grid->addWidget(where, row, 0, 1, 2);
}

} // namespace glimbrel::capture
