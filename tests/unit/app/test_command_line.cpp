// The command line as a table: what each argument list asks for, and the message of each
// kind of mistake. Handing a command to another process and parsing it back keeps it.
#include "app/command_line.h"

#include <QTest>

using glimbrel::app::Action;
using glimbrel::app::command_arguments;
using glimbrel::app::parse_command_line;
using glimbrel::app::Route;
using glimbrel::app::route_of;
using glimbrel::capture::CaptureMode;

// Runs argument lists through parse_command_line and compares the result with tables. A row that
// must parse goes through commands(), which checks the command and its route and then, unless the
// route is here, turns the command back into arguments and parses those a second time. A row that
// must fail goes through mistakes(), which looks at the message alone. Separate tests follow the
// delay through the same round trip and check the help and version texts. The metatype
// declarations let the three enums serve as column types.
Q_DECLARE_METATYPE(glimbrel::app::Action)
Q_DECLARE_METATYPE(glimbrel::app::Route)
Q_DECLARE_METATYPE(glimbrel::capture::CaptureMode)

class TestCommandLine : public QObject {
    Q_OBJECT

  private slots:
    // Each row must stream its values in the order of these columns and with exactly their types,
    // which is why the empty list and the usual mode are typed constants.
    void commands_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<Route>("route");
        QTest::addColumn<CaptureMode>("mode");
        const QStringList none;
        // Expected also where no capture is asked for: commands() compares the mode in every row,
        // so a command that names no mode must come out as region.
        const CaptureMode region = CaptureMode::region;
        QTest::newRow("nothing") << none << Action::start << none << Route::here << region;
        QTest::newRow("--help") << QStringList{"--help"} << Action::help << none << Route::here
                                << region;
        // The arguments before -h form a valid capture, yet the help action replaces it, and the
        // route becomes here, so nothing is handed to a running copy.
        QTest::newRow("-h wins over a command") << QStringList{"capture", "region", "-h"}
                                                << Action::help << none << Route::here << region;
        QTest::newRow("--version")
            << QStringList{"--version"} << Action::version << none << Route::here << region;
        QTest::newRow("-v") << QStringList{"-v"} << Action::version << none << Route::here
                            << region;
        QTest::newRow("capture region")
            << QStringList{"capture", "region"} << Action::capture << none
            << Route::running_copy_or_new << CaptureMode::region;
        QTest::newRow("capture fullscreen")
            << QStringList{"capture", "fullscreen"} << Action::capture << none
            << Route::running_copy_or_new << CaptureMode::fullscreen;
        QTest::newRow("capture upload-region")
            << QStringList{"capture", "upload-region"} << Action::capture << none
            << Route::running_copy_or_new << CaptureMode::upload_region;
        QTest::newRow("capture previous")
            << QStringList{"capture", "previous"} << Action::capture << none
            << Route::running_copy_or_new << CaptureMode::previous_area;
        QTest::newRow("capture window")
            << QStringList{"capture", "window"} << Action::capture << none
            << Route::running_copy_or_new << CaptureMode::window;
        QTest::newRow("capture active-window")
            << QStringList{"capture", "active-window"} << Action::capture << none
            << Route::running_copy_or_new << CaptureMode::active_window;
        QTest::newRow("capture scrolling")
            << QStringList{"capture", "scrolling"} << Action::capture << none
            << Route::running_copy_or_new << CaptureMode::scrolling;
        QTest::newRow("capture text") << QStringList{"capture", "text"} << Action::capture << none
                                      << Route::running_copy_or_new << CaptureMode::text;
        // Relative names are resolved against the directory given to the parser and tidied: with
        // /work/dir, "../b.png" becomes /work/b.png. An absolute name stays as it is, and the
        // order of the files is kept.
        QTest::newRow("open relative and absolute")
            << QStringList{"open", "shot.png", "../b.png", "/abs/c.png"} << Action::open_files
            << QStringList{"/work/dir/shot.png", "/work/b.png", "/abs/c.png"}
            << Route::running_copy_or_new << region;
        // After "--" nothing is read as an option, so the action is open_files and the name is
        // resolved like any other. Without the separator the same word gives open_clipboard, as
        // the next row shows.
        QTest::newRow("open a file named like an option")
            << QStringList{"open", "--", "--clipboard"} << Action::open_files
            << QStringList{"/work/dir/--clipboard"} << Route::running_copy_or_new << region;
        QTest::newRow("open --clipboard")
            << QStringList{"open", "--clipboard"} << Action::open_clipboard << none
            << Route::running_copy_or_new << region;
        // The one row with the route running_copy. It still differs from here, so quit makes the
        // round trip too.
        QTest::newRow("quit") << QStringList{"quit"} << Action::quit << none << Route::running_copy
                              << region;
        QTest::newRow("autostart on") << QStringList{"autostart", "on"} << Action::autostart_on
                                      << none << Route::here << region;
        QTest::newRow("autostart off") << QStringList{"autostart", "off"} << Action::autostart_off
                                       << none << Route::here << region;
    }
    void commands() {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        const auto parsed = parse_command_line(arguments, "/work/dir");
        // Checked before the command is read; a failing row then prints the parser's own message.
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QCOMPARE(parsed.command.action, action);
        // QTEST compares with the named column of the current row, so the expected value needs no
        // fetch of its own.
        QTEST(parsed.command.files, "files");
        QTEST(route_of(action), "route");
        QTEST(parsed.command.mode, "mode");

        // What a start hands over parses back to the same command, wherever it is parsed.
        if (route_of(action) != Route::here) {
            // The second parse gets another directory on purpose. A name handed over as "shot.png"
            // would now become /elsewhere/shot.png and fail the comparison, so command_arguments
            // has to pass on the resolved paths.
            const auto again = parse_command_line(command_arguments(parsed.command), "/elsewhere");
            QVERIFY2(again.error.isEmpty(), qPrintable(again.error));
            QCOMPARE(again.command.action, action);
            QCOMPARE(again.command.files, parsed.command.files);
            QCOMPARE(again.command.mode, parsed.command.mode);
        }
    }

    void mistakes_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown command") << QStringList{"shoot"} << "Unknown command 'shoot'.";
        // The message gives the option's name without its leading dashes.
        QTest::newRow("unknown option")
            << QStringList{"--frobnicate"} << "Unknown option 'frobnicate'.";
        // A missing, an unknown and a surplus argument to capture share this one message, here and
        // in the next two rows.
        QTest::newRow("capture alone")
            << QStringList{"capture"}
            << "'capture' needs one of: region, fullscreen, window, active-window, previous, "
               "scrolling, text, pin, upload-region.";
        QTest::newRow("capture sideways")
            << QStringList{"capture", "sideways"}
            << "'capture' needs one of: region, fullscreen, window, active-window, previous, "
               "scrolling, text, pin, upload-region.";
        QTest::newRow("capture with extra")
            << QStringList{"capture", "region", "now"}
            << "'capture' needs one of: region, fullscreen, window, active-window, previous, "
               "scrolling, text, pin, upload-region.";
        QTest::newRow("quit with extra")
            << QStringList{"quit", "now"} << "'quit' takes no arguments.";
        QTest::newRow("autostart alone")
            << QStringList{"autostart"} << "'autostart' needs one of: on, off.";
        QTest::newRow("open alone") << QStringList{"open"} << "'open' needs a FILE or --clipboard.";
        QTest::newRow("open both") << QStringList{"open", "--clipboard", "a.png"}
                                   << "'open' takes files or --clipboard, not both.";
        // An empty name still counts as an argument, so it gets a message of its own and not the
        // one for open without arguments.
        QTest::newRow("open empty name")
            << QStringList{"open", ""} << "'open' got an empty file name.";
        QTest::newRow("--clipboard elsewhere") << QStringList{"capture", "region", "--clipboard"}
                                               << "--clipboard goes only with 'open'.";
        // Zero lies just below the accepted range of 1 to 60; a word that is no number gets the
        // same message.
        QTest::newRow("--delay of nothing")
            << QStringList{"capture", "region", "--delay", "0"}
            << "--delay needs a whole number of seconds from 1 to 60.";
        QTest::newRow("--delay of words")
            << QStringList{"capture", "region", "--delay", "soon"}
            << "--delay needs a whole number of seconds from 1 to 60.";
        // The value 3 is within the range, so only the command can be what is refused.
        QTest::newRow("--delay elsewhere")
            << QStringList{"quit", "--delay", "3"} << "--delay goes only with 'capture'.";
        // Without a command the option is refused too; it does not fall back to a plain start.
        QTest::newRow("--clipboard alone")
            << QStringList{"--clipboard"} << "--clipboard goes only with 'open'.";
    }
    // Compares the whole text, so any rewording of a message has to be repeated in the table.
    void mistakes() {
        QFETCH(QStringList, arguments);
        QTEST(parse_command_line(arguments, "/work/dir").error, "message");
    }

    // The countdown travels with the command to the running copy.
    void delay_is_handed_over() {
        const auto parsed = parse_command_line({"capture", "window", "--delay", "10"}, "/work/dir");
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        // The delay is first compared after this second parse, so a mismatch can come from the
        // parser or from command_arguments.
        const auto again = parse_command_line(command_arguments(parsed.command), "/elsewhere");
        QCOMPARE(again.command.action, Action::capture);
        // Window differs from region, the mode of commands that name none, so a mode lost on the
        // way would show.
        QCOMPARE(again.command.mode, CaptureMode::window);
        QCOMPARE(again.command.delay_s, 10);
    }

    // The help names every command a user can give.
    void help_lists_the_commands() {
        const QString help = glimbrel::app::help_text();
        // Looked for as substrings that include the command word, so "capture region" is not
        // satisfied by "capture upload-region". The missing usage is itself the failure message.
        for (const char* usage :
             {"capture region", "capture fullscreen", "capture upload-region", "capture previous",
              "capture window", "capture active-window", "open FILE...", "open --clipboard", "quit",
              "autostart on", "autostart off", "--help", "--version"})
            QVERIFY2(help.contains(usage), usage);
        // The whole text with its line end is compared, so a new version number has to be entered
        // here as well.
        QCOMPARE(glimbrel::app::version_text(), "Glimbrel 2.1.5\n");
    }
};

// No GUI application is needed, and no test creates the files or folders it names: the paths are
// handled as text.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
