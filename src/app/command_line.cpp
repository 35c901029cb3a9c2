/*
 * Turns arguments into a Command and a Command back into arguments, and writes the help and
 * version texts. One table of commands drives the matching, the routes, the way back and the help,
 * so a new fixed command is mainly a new row. Options are read first, then `open` is parsed by
 * hand because its file list varies, and other words must equal a row exactly. Nothing is printed
 * or carried out here: a usage error is returned as text in place of a command.
 */
#include "app/command_line.h"

#include "core/build_info.h"

#include <QCommandLineParser>
#include <QDir>

namespace glimbrel::app {
namespace {

// One accepted form of a command. `words` is compared as a whole, so "autostart on" and "autostart
// off" are separate rows and a bare "autostart" matches neither.
struct CommandRow {
    QStringList words;
    Action action;
    Route route;
    QString usage; // the words as the help shows them; none for a request between copies
    QString description;
    capture::CaptureMode mode = capture::CaptureMode::region; // capture
};

// `open` with files is the one command with a variable tail; it is parsed on its own.
const std::vector<CommandRow>& command_rows() {
    // Built once, on the first call. The capture rows come from capture_modes(), so a mode added
    // there is parsed, routed and listed in the help without a change here.
    static const std::vector<CommandRow> rows = [] {
        std::vector<CommandRow> rows;
        for (const capture::ModeRow& mode : capture::capture_modes())
            rows.push_back({{"capture", mode.word},
                            Action::capture,
                            Route::running_copy_or_new,
                            QStringLiteral("capture ") + mode.word,
                            mode.description,
                            mode.mode});
        // The `open` rows serve the route and the help only, since parsing handles that word
        // before it looks at the table. The `activate` rows have no usage text, which keeps them
        // out of the help.
        const std::vector<CommandRow> others = {
            {{"open"},
             Action::open_files,
             Route::running_copy_or_new,
             "open FILE...",
             "Open image files in the editor"},
            {{"open"},
             Action::open_clipboard,
             Route::running_copy_or_new,
             "open --clipboard",
             "Open the clipboard's image in the editor"},
            {{"quit"}, Action::quit, Route::running_copy, "quit", "Quit the running copy"},
            {{"autostart", "on"},
             Action::autostart_on,
             Route::here,
             "autostart on",
             "Start Glimbrel when you log in"},
            {{"autostart", "off"},
             Action::autostart_off,
             Route::here,
             "autostart off",
             "Stop starting Glimbrel when you log in"},
            {{"activate"}, Action::activate, Route::running_copy, {}, {}},
            {{"activate", "settings"}, Action::activate_settings, Route::running_copy, {}, {}},
        };
        rows.insert(rows.end(), others.begin(), others.end());
        return rows;
    }();
    return rows;
}

constexpr int MAX_DELAY_S = 60;

// The command stays at its default; the non-empty text is what marks the failure.
CommandLine usage_error(const QString& text) {
    return {{}, text};
}

// The message for words that start like a command but do not match one.
QString wrong_tail(const QString& first) {
    // Collects the second words that would have fitted: "autostart" alone gives "'autostart' needs
    // one of: on, off.", while "quit now" finds none and gives "'quit' takes no arguments."
    QStringList tails;
    for (const CommandRow& row : command_rows())
        if (row.words.first() == first && row.words.size() > 1)
            tails << row.words[1];
    if (tails.isEmpty())
        return QString("'%1' takes no arguments.").arg(first);
    return QString("'%1' needs one of: %2.").arg(first, tails.join(", "));
}

CommandLine parse_open(const QStringList& files, bool clipboard, const QString& working_dir) {
    if (clipboard)
        return files.isEmpty() ? CommandLine{{Action::open_clipboard, {}}, {}}
                               : usage_error("'open' takes files or --clipboard, not both.");
    if (files.isEmpty())
        return usage_error("'open' needs a FILE or --clipboard.");
    Command command{Action::open_files, {}};
    const QDir base(working_dir);
    for (const QString& file : files) {
        // An empty name would otherwise resolve to the working folder itself.
        if (file.isEmpty())
            return usage_error("'open' got an empty file name.");
        // The running copy may have another working folder, so names are made absolute before they
        // are handed over. From /home/u, "../a.png" becomes /home/a.png; a name that is already
        // absolute does not depend on the base.
        command.files << QDir::cleanPath(base.absoluteFilePath(file));
    }
    return {command, {}};
}

} // namespace

CommandLine parse_command_line(const QStringList& arguments, const QString& working_dir) {
    QCommandLineParser parser;
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    const QCommandLineOption version({"v", "version"}, "Show the version.");
    const QCommandLineOption clipboard("clipboard", "With 'open': the clipboard's image.");
    const QCommandLineOption delay("delay", "With 'capture': wait N seconds first.", "N");
    parser.addOptions({help, version, clipboard, delay});
    // parse() reports a bad option through its result, where process() would print and end the
    // program. It takes the first element for the program's name, so one is put in front.
    if (!parser.parse(QStringList{"glimbrel"} + arguments))
        return usage_error(parser.errorText());
    // Help, then version, win over any command words: "capture --help" shows the help.
    if (parser.isSet(help))
        return {{Action::help, {}}, {}};
    if (parser.isSet(version))
        return {{Action::version, {}}, {}};

    QStringList words = parser.positionalArguments();
    if (!words.isEmpty() && words.first() == "open")
        return parse_open(words.mid(1), parser.isSet(clipboard), working_dir);
    if (parser.isSet(clipboard))
        return usage_error("--clipboard goes only with 'open'.");
    if (words.isEmpty())
        return {{Action::start, {}}, {}};
    int delay_s = 0;
    if (parser.isSet(delay)) {
        bool whole = false;
        delay_s = parser.value(delay).toInt(&whole);
        // "abc" and "1.5" leave `whole` false. Zero is refused as well, because a delay_s of 0
        // stands for no countdown.
        if (!whole || delay_s < 1 || delay_s > MAX_DELAY_S)
            return usage_error(
                QString("--delay needs a whole number of seconds from 1 to %1.").arg(MAX_DELAY_S));
        if (words.value(0) != "capture")
            return usage_error("--delay goes only with 'capture'.");
    }
    // The whole word list must match. For rows other than capture the mode is just the default.
    for (const CommandRow& row : command_rows())
        if (row.words == words)
            return {{row.action, {}, row.mode, delay_s}, {}};
    // Reached only on an error: a known first word gets a hint about its tail, anything else is an
    // unknown command.
    for (const CommandRow& row : command_rows())
        if (row.words.first() == words.first())
            return usage_error(wrong_tail(words.first()));
    return usage_error(QString("Unknown command '%1'.").arg(words.first()));
}

QStringList command_arguments(const Command& command) {
    // After "--" the parser takes everything as positional, so no file name can be read as an
    // option.
    if (command.action == Action::open_files)
        return QStringList{"open", "--"} + command.files;
    if (command.action == Action::open_clipboard)
        return {"open", "--clipboard"};
    // The capture rows share one action, so the mode must match too. A delay of 5 adds "--delay"
    // and "5" to the row's words.
    for (const CommandRow& row : command_rows())
        if (row.action == command.action &&
            (command.action != Action::capture || row.mode == command.mode))
            return command.delay_s > 0
                       ? row.words + QStringList{"--delay", QString::number(command.delay_s)}
                       : row.words;
    // Start, help and version have no row. For a plain start the empty list is also what parses
    // back to it.
    return {};
}

Route route_of(Action action) {
    // The first row with the action decides, so rows that share an action must share a route, as
    // the capture rows do.
    for (const CommandRow& row : command_rows())
        if (row.action == action)
            return row.route;
    // Actions without a row stay in this process; the command server refuses whatever has this
    // route.
    return Route::here;
}

QString help_text() {
    QString text = "Usage: glimbrel [command]\n\n"
                   "Glimbrel lives in the tray; started without a command, it shows its icon "
                   "there.\nA command goes to the copy that is already running; 'capture' and "
                   "'open' start\nthe program when none is.\n\nCommands:\n";
    // Padding to 24 columns lines the descriptions up with those of the options below; a longer
    // usage text is not cut.
    for (const CommandRow& row : command_rows())
        if (!row.usage.isEmpty())
            text += QString("  %1%2\n").arg(row.usage.leftJustified(24), row.description);
    text += "\nOptions:\n"
            "  -h, --help              Show this help\n"
            "  -v, --version           Show the version\n"
            "  --delay N               With 'capture': a countdown of N seconds first\n"
            "\nExit status: 0 when done or handed over, 1 when the command could not be "
            "delivered\nor carried out, 2 for a command line this help does not describe.\n";
    return text;
}

QString version_text() {
    return QString("Glimbrel %1\n").arg(APP_VERSION);
}

} // namespace glimbrel::app
