/*
 * Decides what a start of the program does: finish at once with an exit code, or go on with a
 * command. Usage errors, help, version and autostart end here without the socket; the other
 * commands are offered to a running copy first. A decision with an exit code carries no command,
 * and one without a code tells the caller to start up.
 */
#include "app/command_start.h"

#include "app/autostart.h"
#include "app/command_channel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace glimbrel::app {
namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// Normal text goes to stdout and errors to stderr, chosen by the exit code.
StartDecision done(int code, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), code == 0 ? stdout : stderr);
    return {code, {}};
}

StartDecision start_failed(const QString& message) {
    return done(EXIT_FAILED, "glimbrel: " + message + "\n");
}

StartDecision change_autostart(int& argc, char** argv, bool on) {
    // For the program's own path and the folders beside it.
    const QCoreApplication app(argc, argv);
    const AutostartChange change = set_autostart(on);
    return change.ok ? done(0, change.message + "\n") : start_failed(change.message);
}

std::optional<QString> unreadable_file(const QStringList& files) {
    for (const QString& file : files)
        if (const QFileInfo info(file); !info.isFile() || !info.isReadable())
            return file;
    return std::nullopt;
}

} // namespace

StartDecision settle_command_line(int& argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine parsed = parse_command_line(arguments, QDir::currentPath());
    if (!parsed.error.isEmpty())
        return done(EXIT_USAGE, "glimbrel: " + parsed.error +
                                    "\nTry 'glimbrel --help' for more information.\n");
    const Command& command = parsed.command;
    switch (command.action) {
    case Action::start:
        return {std::nullopt, command};
    case Action::help:
        return done(0, help_text());
    case Action::version:
        return done(0, version_text());
    case Action::autostart_on:
    case Action::autostart_off:
        return change_autostart(argc, argv, command.action == Action::autostart_on);
    default:
        break;
    }
    // Checked before delivery, so the error shows where the command was typed; for commands
    // without files the list is empty.
    if (const auto file = unreadable_file(command.files))
        return start_failed("cannot open " + *file + ": not a readable file");
    const Delivery delivery = deliver(command_arguments(command));
    if (delivery.outcome == Delivery::delivered)
        return {0, {}};
    // A failure does not lead to a new start, since a copy may well be running.
    if (delivery.outcome == Delivery::failed)
        return start_failed(delivery.message);
    // Only no_copy is left. `quit` ends with an error, while capture and open go on in this
    // process.
    if (route_of(command.action) == Route::running_copy)
        return start_failed("Glimbrel is not running.");
    return {std::nullopt, command};
}

} // namespace glimbrel::app
