// The log line format and the guards that keep a failure from ending the process.
#include "app/guarded_application.h"
#include "core/logging.h"
#include "core/worker_thread.h"
#include "test_profile.h"

#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// Checks the shape of the time stamp only, not whether the time is right.
const QString TIME = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)";

// Throws from its event handler, as a buggy widget would.
class Thrower : public QObject {
  public:
    // Other events have to reach QObject::event(): a queued call arrives here as an event too, and
    // is run there.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw std::runtime_error("boom from an event");
        return QObject::event(event);
    }
};

// Points standard error at a file while it lives.
class CapturedStderr {
  public:
    explicit CapturedStderr(const std::filesystem::path& path)
        : path_(path), saved_(dup(STDERR_FILENO)) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Standard error now refers to the file through its own descriptor, so fd can be closed.
        // saved_ was duplicated beforehand and still leads to the original.
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    // Covers a test that returns early on a failed check, before take().
    ~CapturedStderr() { restore(); }
    // Ends the capture before reading, so whatever is printed afterwards goes to the real standard
    // error again.
    QString take() {
        restore();
        QFile file(QString::fromStdString(path_.string()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

  private:
    void restore() {
        if (saved_ < 0)
            return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        // Marks the work as done, so the destructor does nothing after take() and does not close a
        // number that may belong to another file by then.
        saved_ = -1;
    }
    std::filesystem::path path_;
    int saved_;
};

} // namespace

// All tests share one log file. The tests of escaped failures note its length first and search
// only what was added; log_line_format() finds its line by a text that differs for each row.
class TestFailureGuards : public QObject {
    Q_OBJECT

    std::filesystem::path log_path = glimbrel::test::scratch_dir("log") / "glimbrel.log";

    // Reads the file anew on each call and gives an empty string if it cannot be opened.
    QString log_text() const {
        QFile file(QString::fromStdString(log_path.string()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

  private slots:
    void initTestCase() { glimbrel::log::log_to_file(log_path); }

    void log_line_format_data() {
        QTest::addColumn<QString>("logger");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("expected"); // the level's name, or empty: not written
        QTest::newRow("debug") << "glimbrel" << int(spdlog::level::debug) << "";
        QTest::newRow("info") << "glimbrel.canvas" << int(spdlog::level::info) << "";
        QTest::newRow("warning") << "glimbrel.canvas" << int(spdlog::level::warn) << "WARNING";
        QTest::newRow("error") << "glimbrel.account" << int(spdlog::level::err) << "ERROR";
        QTest::newRow("critical") << "glimbrel" << int(spdlog::level::critical) << "CRITICAL";
    }
    void log_line_format() {
        QFETCH(QString, logger);
        QFETCH(int, level);
        QFETCH(QString, expected);
        // Contains the row's name, as in "line warning of glimbrel.canvas", so a line from another
        // row cannot match.
        const QString text = QString("line %1 of %2").arg(QTest::currentDataTag(), logger);
        glimbrel::log::get(logger.toStdString())
            ->log(static_cast<spdlog::level::level_enum>(level), text.toStdString());
        // The only capture is the level's name. Logger and text are escaped, since the dot in
        // "glimbrel.canvas" would otherwise match any character.
        const QRegularExpression line("^" + TIME + " (\\S+) " +
                                          QRegularExpression::escape(logger + ": " + text) + "$",
                                      QRegularExpression::MultilineOption);
        const auto match = line.match(log_text());
        // A level that is not written gives no match, which becomes the empty string its row
        // expects.
        QCOMPARE(match.hasMatch() ? match.captured(1) : QString(), expected);
    }

    // The rows differ in where the exception starts and in its type. The timer throws the int 42,
    // which has no what() text, so its trace is "unknown exception".
    void escaped_failure_keeps_the_loop_alive_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("trace");
        QTest::newRow("event handler") << "event"
                                       << "std::runtime_error: boom from an event";
        QTest::newRow("queued call") << "queued"
                                     << "std::logic_error: boom from a call";
        QTest::newRow("timer") << "timer"
                               << "unknown exception";
    }
    void escaped_failure_keeps_the_loop_alive() {
        QFETCH(QString, how);
        QFETCH(QString, trace);
        const qsizetype before = log_text().size();
        CapturedStderr err(glimbrel::test::scratch_dir("stderr") / "stderr.txt");

        Thrower thrower;
        QEventLoop loop;
        if (how == "event")
            QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        else if (how == "queued")
            QMetaObject::invokeMethod(
                &thrower, [] { throw std::logic_error("boom from a call"); }, Qt::QueuedConnection);
        else
            QTimer::singleShot(0, &thrower, [] { throw 42; });
        bool later_ran = false;
        // Fires after the failure, so it shows that the loop still delivers events.
        QTimer::singleShot(20, &loop, [&] {
            later_ran = true;
            loop.quit();
        });
        // Ends a loop that the first timer did not stop: exec() then returns 1 and the test fails
        // instead of hanging. The loop is the timer's context, so nothing fires once the loop is
        // gone.
        QTimer::singleShot(5000, &loop, [&] { loop.exit(1); });
        QCOMPARE(loop.exec(), 0);
        QVERIFY(later_ran);

        // Both the length and mid() count characters of the decoded text, so the cut falls exactly
        // where the new entries begin.
        const QString logged = log_text().mid(before);
        const QRegularExpression entry("^" + TIME + " CRITICAL glimbrel: Unhandled exception:\n" +
                                           QRegularExpression::escape(trace) + "\n",
                                       QRegularExpression::MultilineOption);
        QVERIFY2(entry.match(logged).hasMatch(), qPrintable(logged));
        const QString printed = err.take();
        QVERIFY2(printed.startsWith("Unhandled exception:\n" + trace + "\n"), qPrintable(printed));
    }

    void escaped_failure_in_worker_is_logged() {
        const qsizetype before = log_text().size();
        QVERIFY(glimbrel::start_worker("account sync",
                                       [] { throw std::runtime_error("no network today"); }));
        const QString expected = "CRITICAL glimbrel: Unhandled thread exception in account sync:\n"
                                 "std::runtime_error: no network today\n";
        // The worker logs from its own thread at its own time, so the check is repeated until it
        // holds or the time limit of QTRY_VERIFY2 is reached.
        QTRY_VERIFY2(log_text().mid(before).contains(expected), qPrintable(log_text()));
    }
};

// The profile is made first and destroyed last, so it surrounds the application's whole life. The
// application has to be the guarded one: with a plain QApplication nothing here would catch what
// the handlers throw.
int main(int argc, char** argv) {
    glimbrel::test::TestProfile profile;
    glimbrel::app::GuardedApplication app(argc, argv);
    TestFailureGuards test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_failure_guards.moc"
