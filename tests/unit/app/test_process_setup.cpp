// The start-up steps that shape the process, seen from a child that runs them for real.
#include "test_profile.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <unistd.h>

// Each case starts the probe program with a mode word as its first argument, waits for its end,
// and then judges it by exit status, output streams and the log in the profile's folder.
class TestProcessSetup : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;

    QString log_text() const {
        // A log that cannot be opened reads as empty text, so a case that expects no log lines
        // also passes when no log was made.
        QFile file(QString::fromStdString((profile.user_dir() / "glimbrel.log").string()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The old log goes first, so that log_text() afterwards holds what this run wrote and nothing
    // from an earlier case.
    void start_probe(QProcess& probe, const QStringList& arguments) {
        QFile::remove(QString::fromStdString((profile.user_dir() / "glimbrel.log").string()));
        probe.start(PROBE_PATH, arguments);
        QVERIFY(probe.waitForFinished(20000));
    }

    // Each "Thread N (name)..." header must be followed by at least one stack frame.
    static QStringList threads_with_stacks(const QString& report) {
        // Group 1 is the thread's name and group 2 is " crashed" or empty, so the crashing thread
        // comes out as "probe-crasher crashed" and another as plain "probe-a".
        static const QRegularExpression header(R"(^Thread \d+ \(([^)]*)\)( crashed)?:$)",
                                               QRegularExpression::MultilineOption);
        static const QRegularExpression frame(R"(\[0x[0-9a-f]+\])");
        QStringList names;
        auto it = header.globalMatch(report);
        while (it.hasNext()) {
            const auto match = it.next();
            // A blank line ends a thread's block. Searching for a frame address only up to there
            // keeps the next thread's frames from counting for this one.
            const qsizetype end = report.indexOf("\n\n", match.capturedEnd());
            const QString stack = report.mid(match.capturedEnd(), end - match.capturedEnd());
            if (stack.contains(frame))
                names << match.captured(1) + match.captured(2);
        }
        return names;
    }

  private slots:
    void crash_leaves_every_stack_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("crashed");
        // The last column is the name of the thread that must be marked as crashed:
        // "process_probe" when the crash happens outside a worker, "probe-crasher" when it happens
        // in one.
        QTest::newRow("access violation") << "segv"
                                          << "" << SIGSEGV << "process_probe";
        QTest::newRow("access violation in a worker") << "segv"
                                                      << "in-worker" << SIGSEGV << "probe-crasher";
        QTest::newRow("illegal instruction") << "ill"
                                             << "" << SIGILL << "process_probe";
        QTest::newRow("abort") << "abort"
                               << "" << SIGABRT << "process_probe";
        QTest::newRow("bus error") << "bus"
                                   << "" << SIGBUS << "process_probe";
        QTest::newRow("division by zero") << "fpe"
                                          << "" << SIGFPE << "process_probe";
        // An overflow arrives as SIGSEGV, like a bad access. The handler has no room left on the
        // overflowed stack, so this row needs the report to be written from elsewhere.
        QTest::newRow("stack overflow in a worker") << "overflow"
                                                    << "in-worker" << SIGSEGV << "probe-crasher";
    }
    void crash_leaves_every_stack() {
        QFETCH(QString, kind);
        QFETCH(QString, where);
        QFETCH(int, signal);
        QFETCH(QString, crashed);
        QProcess probe;
        start_probe(probe, {"crash", kind, where});
        QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
        // For a child killed by a signal QProcess gives the signal's number here, so the probe
        // must still die of the original signal after writing its report.
        QCOMPARE(probe.exitCode(), signal);

        const QString log = log_text();
        QVERIFY2(log.contains(QString("(signal %1); stacks of all threads follow").arg(signal)),
                 qPrintable(log));
        const QStringList threads = threads_with_stacks(log);
        QVERIFY2(threads.contains(crashed + " crashed"), qPrintable(log));
        // The crashed thread is skipped because its entry carries the " crashed" suffix and was
        // looked for just above. When a worker crashes, all three names are checked.
        for (const QString& worker : QStringList{"probe-a", "probe-b", "process_probe"})
            if (worker != crashed)
                QVERIFY2(threads.contains(worker), qPrintable(worker + " missing in:\n" + log));
        // The same report on standard error, for whoever started the program from a terminal.
        QCOMPARE(threads_with_stacks(QString::fromUtf8(probe.readAllStandardError())).size(),
                 threads.size());
    }

    // A runaway recursion keeps where it went wrong and where the thread came from.
    void deep_stack_keeps_both_ends() {
        QProcess probe;
        start_probe(probe, {"crash", "overflow", "in-worker"});
        QCOMPARE(probe.exitCode(), SIGSEGV);
        const QString log = log_text();
        const qsizetype crashed = log.indexOf("(probe-crasher) crashed:\n");
        QVERIFY2(crashed >= 0, qPrintable(log));
        // Limits the search to the crashed thread's block, so that the frame counts below take in
        // no other thread.
        const QString stack = log.mid(crashed, log.indexOf("\n\n", crashed) - crashed);
        // The line that stands for the frames left out, with an ellipsis at both ends and their
        // number between.
        static const QRegularExpression cut(QString::fromUtf8("\n\u2026 (\\d+) frames \u2026\n"));
        const auto skipped = cut.match(stack);
        QVERIFY2(skipped.hasMatch(), qPrintable(stack));
        QVERIFY(skipped.captured(1).toInt() > 1000);
        const QString inner = stack.left(skipped.capturedStart());
        const QString outer = stack.mid(skipped.capturedEnd());
        QVERIFY2(inner.contains("probe_recurse"), qPrintable(inner));
        QVERIFY2(outer.contains("run_guarded"), qPrintable(outer));
        // Each kept frame has one "[0x" address, so this counts frames: the 64 innermost, then the
        // cut line, then the 64 outermost.
        QCOMPARE(inner.count("[0x"), 64);
        QCOMPARE(outer.count("[0x"), 64);
    }

    // What a save killed halfway leaves is removed at start; a save of another running copy
    // (a young file) and files that only look alike are not.
    void stale_temporaries_removed_at_start() {
        namespace fs = std::filesystem;
        const fs::path dir = profile.user_dir();
        fs::create_directories(dir);
        const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
        // The names that go are a known settings file, a dot and exactly six letters or digits.
        // Each name in `kept_old` misses that in one way: "bad" and "aB3xY" are too short,
        // notes.json is not a known file, ".bad" follows the six, or a hyphen is among them.
        const QStringList removed{"settings.json.aB3xY9", "upload_history.json.QQ0000",
                                  "account_cache.json.zzzzzz"};
        const QStringList kept_old{"settings.json.bad", "settings.json.aB3xY", "notes.json.aB3xY9",
                                   "settings.json.aB3xY9.bad", "settings.json.aB-xY9"};
        for (const QString& name : removed + kept_old) {
            std::ofstream(dir / name.toStdString()) << "{\"torn\": ";
            fs::last_write_time(dir / name.toStdString(), old);
        }
        // Has the right shape for removal, with six characters after the dot, but was written just
        // now, so its age alone must save it.
        std::ofstream(dir / "settings.json.Young1") << "{\"being\": ";

        QProcess probe;
        start_probe(probe, {"streams"});
        QCOMPARE(probe.exitCode(), 0);
        for (const QString& name : removed)
            QVERIFY2(!fs::exists(dir / name.toStdString()), qPrintable(name));
        for (const QString& name : kept_old + QStringList{"settings.json.Young1"})
            QVERIFY2(fs::exists(dir / name.toStdString()), qPrintable(name));
    }

    void closed_streams_go_to_the_log() {
        QProcess probe;
        // Runs in the child between fork and exec, after QProcess has connected the pipes, so the
        // probe starts with both descriptors closed.
        probe.setChildProcessModifier([] {
            ::close(STDOUT_FILENO);
            ::close(STDERR_FILENO);
        });
        start_probe(probe, {"streams"});
        QCOMPARE(probe.exitCode(), 0);
        const QString log = log_text();
        QVERIFY2(log.contains("probe wrote to standard output\n"), qPrintable(log));
        QVERIFY2(log.contains("probe wrote to standard error\n"), qPrintable(log));
    }

    void open_streams_stay_where_they_are() {
        QProcess probe;
        start_probe(probe, {"streams"});
        QCOMPARE(probe.readAllStandardOutput(), "probe wrote to standard output\n");
        QCOMPARE(probe.readAllStandardError(), "probe wrote to standard error\n");
        // The other half of the case above: with usable streams nothing may be diverted into the
        // log.
        QVERIFY(!log_text().contains("probe wrote"));
    }

    void interrupt_is_ignored() {
        QProcess probe;
        start_probe(probe, {"interrupt"});
        // The default action of SIGINT would end the probe as a crash, before it could write the
        // line expected next.
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.readAllStandardOutput(), "alive after SIGINT\n");
    }
};

QTEST_GUILESS_MAIN(TestProcessSetup)
#include "test_process_setup.moc"
