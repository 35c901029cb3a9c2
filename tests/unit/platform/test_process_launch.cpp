// Starting another program detached, and the Windows command line its installer gets.
#include "fake_release_log.h"
#include "platform/process_launch.h"
#include "test_profile.h"

#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace glimbrel;

namespace {

using Words = std::vector<std::string>;

// How the C runtime (and CommandLineToArgvW) splits a command line into arguments.
Words parse_windows_command_line(const std::string& line) {
    // This reader is written apart from the code under test, so that quoted lines can be read
    // back. It works on bytes, which lets UTF-8 pass unchanged, and it splits the first word by
    // the same rules as the rest.
    Words words;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        // Blanks at the end of the line must not add an empty word.
        if (i == n)
            break;
        std::string word;
        bool quoted = false;
        // A blank ends the word only outside quotes; an unclosed quote runs to the end of the
        // line.
        while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                size_t end = i;
                while (end < n && line[end] == '\\')
                    ++end;
                const size_t count = end - i;
                // Backslashes are special only in front of a quote, where each pair gives one.
                // Three and a quote give one backslash and a literal quote. Two and a quote give
                // one backslash, and the quote is left for the next pass, where it opens or closes
                // quoting.
                if (end < n && line[end] == '"') {
                    word.append(count / 2, '\\');
                    if (count % 2) {
                        word += '"';
                        ++end;
                    }
                } else {
                    word.append(count, '\\');
                }
                i = end;
            } else if (line[i] == '"') {
                // Inside quotes a doubled quote is one literal quote and the quoting goes on.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    word += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                word += line[i++];
            }
        }
        // The word is added even when empty, which is how a bare pair of quotes becomes an empty
        // argument.
        words.push_back(word);
    }
    return words;
}

// As a QStringList, a failed QCOMPARE names the first element that differs.
QStringList qlist(const Words& words) {
    QStringList list;
    for (const auto& word : words)
        list << QString::fromStdString(word);
    return list;
}

// The conversion throws if the value is not an array of strings.
QStringList qlist(const nlohmann::json& words) {
    return qlist(words.get<Words>());
}

} // namespace

// QTest columns and QFETCH need the type registered, and the macro has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Words)

class TestProcessLaunch : public QObject {
    Q_OBJECT

    std::filesystem::path dir;
    std::filesystem::path log;

  private slots:
    void initTestCase() { dir = test::scratch_dir("launch"); }

    // Runs before each test function and each data row. The log is named after the function, so
    // rows share it, and removing it keeps an earlier run from being read as this one. The paths
    // travel in the environment, which leaves the argument list free to be compared exactly.
    void init() {
        log = dir / (std::string(QTest::currentTestFunction()) + ".log");
        std::filesystem::remove(log);
        qputenv("GLIMBREL_FAKE_RELEASE_LOG", log.c_str());
        qunsetenv("GLIMBREL_FAKE_RELEASE_GATE");
    }

    void quoting_data() {
        QTest::addColumn<Words>("arguments");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain words")
            << Words{"setup.exe", "/VERYSILENT", "/SP-"} << "setup.exe /VERYSILENT /SP-";
        QTest::newRow("blanks quote") << Words{"C:\\Users\\Ann Lee\\Temp\\Setup.exe", "a\tb"}
                                      << "\"C:\\Users\\Ann Lee\\Temp\\Setup.exe\" \"a\tb\"";
        // Without the quotes the argument would vanish and y would move up one place.
        QTest::newRow("empty argument") << Words{"x", "", "y"} << "x \"\" y";
        QTest::newRow("quote inside") << Words{"ab\"c", "\\", "d"} << "ab\\\"c \\ d";
        // One backslash and a quote become three backslashes and a quote: the backslash doubles
        // and one more escapes the quote. The second word has no quote, so its three stay three.
        QTest::newRow("backslashes before a quote double")
            << Words{"a\\\"b", "a\\\\\\b"} << "a\\\\\\\"b a\\\\\\b";
        // The blank forces quotes around the word. A single backslash at its end would turn the
        // closing quote into a literal one.
        QTest::newRow("trailing backslash in quotes doubles")
            << Words{"C:\\Program Files\\Glimbrel\\"} << "\"C:\\Program Files\\Glimbrel\\\\\"";
        QTest::newRow("backslashes elsewhere stay") << Words{"a\\\\b c", "d"} << "\"a\\\\b c\" d";
    }
    void quoting() {
        QFETCH(Words, arguments);
        QFETCH(QString, line);
        const std::string joined = platform::windows_command_line(arguments);
        QCOMPARE(QString::fromStdString(joined), line);
        // The exact text is not enough: the line must also split back into the same arguments.
        QCOMPARE(qlist(parse_windows_command_line(joined)), qlist(arguments));
    }

    void quoting_reads_back() {
        const Words nasty{"",
                          " ",
                          "\"",
                          "\\\"",
                          "\\\\",
                          "a\\",
                          "a \\",
                          "\"\"",
                          "x\"y z\\\"",
                          "\\\\server\\share\\file with blanks.exe",
                          "/AUTOUPGRADE=1",
                          "ü é"};
        QCOMPARE(qlist(parse_windows_command_line(platform::windows_command_line(nasty))),
                 qlist(nasty));
    }

    // The order matters: the gate is cleared and announced before the start, and opened only after
    // the checks that need the program still waiting.
    void detached_start() {
        // A descriptor without close-on-exec, which the new program must not get.
        const int open_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        QVERIFY(open_fd >= 0);
        const auto gate = dir / "gate";
        std::filesystem::remove(gate);
        qputenv("GLIMBREL_FAKE_RELEASE_GATE", gate.c_str());

        const Words arguments{"/VERYSILENT", "with blank", "", "quote\"d", "ü"};
        const auto failure = platform::start_detached(FAKE_RELEASE, arguments);
        close(open_fd);
        QVERIFY2(!failure, failure ? failure->message.c_str() : "");
        // It returned while the program still waits at its gate, and left no child here.
        QVERIFY(test::fake_release_runs(log).empty());
        // waitpid would give 0 for a running child and a process id for a finished one. Only -1
        // with ECHILD proves that there is no child at all, so errno is cleared first.
        errno = 0;
        QCOMPARE(waitpid(-1, nullptr, WNOHANG), -1);
        QCOMPARE(errno, ECHILD);
        std::ofstream(gate.string()) << "go";

        const auto run = test::wait_for_fake_release(log);
        QVERIFY(!run.is_null());
        QCOMPARE(QString::fromStdString(run["program"]), QString(FAKE_RELEASE));
        QCOMPARE(qlist(run["arguments"]), qlist(arguments));
        // The program must run in a session of its own, and its parent must not be this process.
        QVERIFY(run["session"].get<int>() != getsid(0));
        QVERIFY(run["parent"].get<int>() != getpid());
        QCOMPARE(qlist(run["std"]), QStringList({"/dev/null", "/dev/null", "/dev/null"}));
        QCOMPARE(run["inherited"].dump(), std::string("[]"));
    }

    void failures_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "/nonexistent/glimbrel"
                                 << "No such file or directory";
        // The empty name stands for a plain file that failures() writes in the scratch directory;
        // it is created without execute permission.
        QTest::newRow("not executable") << ""
                                        << "Permission denied";
    }
    void failures() {
        QFETCH(QString, program);
        QFETCH(QString, reason);
        std::string path = program.toStdString();
        if (path.empty()) {
            path = (dir / "plain.txt").string();
            std::ofstream(path) << "not a program";
        }
        const auto failure = platform::start_detached(path, {});
        // The error must reach the caller from the call itself, although the program would run
        // detached.
        QVERIFY(failure);
        QVERIFY2(QString::fromStdString(failure->message).contains(reason),
                 failure->message.c_str());
        // The flag stays false even in the row whose message is "Permission denied".
        QVERIFY(!failure->access_denied);
    }
};

// No display is needed here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestProcessLaunch)
#include "test_process_launch.moc"
