// The command line, `glimbrel [command]`: what a start asks for, read from its arguments.
#pragma once

#include "capture/capture_modes.h"

#include <QString>
#include <QStringList>

namespace glimbrel::app {

enum class Action {
    start, // no command: run in the tray
    help,
    version,
    capture, // `capture MODE`
    open_files,
    open_clipboard,
    quit,
    autostart_on,
    autostart_off,
    activate,          // a plain start while a copy runs: that copy shows itself
    activate_settings, // the same from the launcher entry: its Settings open
};

// Where a command is carried out.
enum class Route {
    here,                // in this process, which then ends (help, version, autostart)
    running_copy,        // handed to the running copy; an error when none runs
    running_copy_or_new, // handed to the running copy, or the program starts and does it
};

struct Command {
    Action action = Action::start;
    QStringList files;                                        // open_files: absolute paths
    capture::CaptureMode mode = capture::CaptureMode::region; // capture
    int delay_s = 0; // capture: seconds of countdown before the grab
};

struct CommandLine {
    Command command;
    QString error; // a usage error; `command` is then meaningless
};

// `arguments` without the program's name; relative file names are taken from `working_dir`.
CommandLine parse_command_line(const QStringList& arguments, const QString& working_dir);

// The arguments that parse back to `command`, to hand it to another process.
QStringList command_arguments(const Command& command);

Route route_of(Action action);

QString help_text();
QString version_text();

} // namespace glimbrel::app
