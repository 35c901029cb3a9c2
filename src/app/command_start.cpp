#include "app/command_start.h"

#include "app/autostart.h"
#include "app/command_channel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <cstdio>

namespace glimbrel::app {
namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
constexpr const char* DESKTOP_ENTRY = "com.example.glimbrel.desktop";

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

// Why the first of `files` that cannot be opened cannot; nothing when all can.
std::optional<QString> unopenable_file(const QStringList& files) {
    for (const QString& file : files) {
        if (const QFileInfo info(file); !info.isFile() || !info.isReadable())
            return "cannot open " + file + ": not a readable file";
        if (QImageReader reader(file); !reader.canRead())
            return "cannot open " + file + ": not an image (" + reader.errorString() + ")";
    }
    return std::nullopt;
}

// The launcher entry names its file when it starts the program; a start from the menu asks
// the running copy for its Settings, any other start for a reminder of where it is.
Command activation() {
    const QString entry = qEnvironmentVariable("GIO_LAUNCHED_DESKTOP_FILE");
    return {QFileInfo(entry).fileName() == DESKTOP_ENTRY ? Action::activate_settings
                                                         : Action::activate,
            {}};
}

// A plain start while a copy runs hands over to it; only when none answers does it start.
StartDecision start_or_activate(const Command& command) {
    if (deliver(command_arguments(activation())).outcome == Delivery::delivered)
        return done(0, "Glimbrel is already running.\n");
    return {std::nullopt, command};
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
        return start_or_activate(command);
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
    if (const auto reason = unopenable_file(command.files))
        return start_failed(*reason);
    const Delivery delivery = deliver(command_arguments(command));
    if (delivery.outcome == Delivery::delivered)
        return {0, {}};
    if (delivery.outcome == Delivery::failed)
        return start_failed(delivery.message);
    if (route_of(command.action) == Route::running_copy)
        return start_failed("Glimbrel is not running.");
    return {std::nullopt, command};
}

} // namespace glimbrel::app
