// Starts the real glimbrel with a fresh per-user folder and checks it from outside: the
// tray host holds its icon, a click opens the menu, its files appear, "Quit" ends it.
#include "test_profile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <optional>

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QByteArray read_file(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Polls `probe` until it gives a value or `ms` run out.
template <typename Probe> auto poll(int ms, Probe probe) -> decltype(probe()) {
    QDeadlineTimer deadline(ms);
    for (;;) {
        if (auto value = probe(); value || deadline.hasExpired())
            return value;
        QTest::qWait(50);
    }
}

// Qt's double-click interval (400 ms) and a margin for the program to handle the clicks.
constexpr int DOUBLE_CLICK_SETTLE_MS = 600;

struct XWindow {
    QString id;
    QRect geometry; // absolute
    bool override_redirect = false;
};

std::optional<XWindow> describe(const QString& id) {
    const QString info = run("xwininfo", {"-id", id});
    if (!info.contains("Map State: IsViewable"))
        return std::nullopt;
    const auto number = [&info](const char* label) {
        const QRegularExpression re(QString(label) + R"(:\s+(-?\d+))");
        return re.match(info).captured(1).toInt();
    };
    return XWindow{id,
                   QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"),
                         number("Width"), number("Height")),
                   info.contains("Override Redirect State: yes")};
}

// The program's icon as a mapped window inside the tray host's panel.
std::optional<XWindow> docked_icon() {
    static const QRegularExpression panel("(0x[0-9a-f]+) \"panel\": \\(\"panel\" \"trayer\"\\)");
    const QString panel_id = panel.match(run("xwininfo", {"-root", "-tree"})).captured(1);
    if (panel_id.isEmpty())
        return std::nullopt;
    static const QRegularExpression icon(
        "(0x[0-9a-f]+) \"[^\"]*\": \\(\"glimbrel\" \"Glimbrel\"\\)");
    const QString icon_id = icon.match(run("xwininfo", {"-id", panel_id, "-tree"})).captured(1);
    return icon_id.isEmpty() ? std::nullopt : describe(icon_id);
}

QStringList visible_windows() {
    return run("xdotool", {"search", "--onlyvisible", "--classname", "glimbrel"})
        .split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestE2eTray : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;
    QProcess app;

    void start_and_wait_for_icon(XWindow& icon) {
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(GLIMBREL_BINARY, {});
        QVERIFY(app.waitForStarted());
        const auto found = poll(15000, docked_icon);
        QVERIFY2(found, "the tray host never held the icon");
        icon = *found;
    }

  private slots:
    void cleanup() {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    }

    void tray_menu_and_quit() {
        XWindow icon;
        start_and_wait_for_icon(icon);
        QVERIFY(icon.geometry.width() > 0 && icon.geometry.height() > 0);

        const QStringList before = visible_windows();
        const auto open_menu = [&before]() -> std::optional<XWindow> {
            for (const QString& id : visible_windows())
                if (!before.contains(id))
                    if (auto window = describe(id);
                        window && window->override_redirect && window->geometry.height() > 200)
                        return window;
            return std::nullopt;
        };
        const QString x = QString::number(icon.geometry.center().x());
        const QString y = QString::number(icon.geometry.center().y());

        // A double click is a capture, not a menu: the menu of its first click closes again.
        run("xdotool", {"mousemove", x, y, "click", "--repeat", "2", "--delay", "80", "1"});
        QTest::qWait(DOUBLE_CLICK_SETTLE_MS);
        QVERIFY2(!open_menu(), "a double click left the menu open");

        run("xdotool", {"click", "1"});
        QVERIFY2(poll(5000, open_menu), "no menu opened on a click");

        // The per-user folder holds the settings in their file format and the log.
        const QByteArray settings = read_file(profile.user_dir() / "settings.json");
        QVERIFY2(settings.startsWith("{\r\n  \""), settings.left(40).constData());
        QVERIFY(!settings.endsWith('\n'));
        for (const char c : settings)
            QVERIFY(static_cast<unsigned char>(c) < 0x80);
        const QJsonObject record = QJsonDocument::fromJson(settings).object();
        QCOMPARE(record["app_version"].toString(), "2.1.5");
        QCOMPARE(record["install_id"].toString().size(), 36);
        QCOMPARE(record["active_server_id"].toString(), "glimbrel");
        QVERIFY(
            QFile::exists(QString::fromStdString((profile.user_dir() / "glimbrel.log").string())));

        // Help > About Glimbrel (the last entry of the last-but-one item), then its OK: closing
        // the only window leaves the program in the tray.
        run("xdotool", {"key", "Up", "Up", "Right", "Up", "Return"});
        const auto about_box = [&before]() -> std::optional<XWindow> {
            for (const QString& id : visible_windows())
                if (auto window = describe(id);
                    window && !before.contains(id) && !window->override_redirect)
                    return window;
            return std::nullopt;
        };
        QVERIFY2(poll(5000, about_box), "no about box");
        run("xdotool", {"key", "Return"});
        QVERIFY(poll(5000, [&] { return !about_box(); }));
        QCOMPARE(app.state(), QProcess::Running);

        // "Quit" is the menu's last entry. A click that lands while the about box's modal loop
        // is still unwinding is dropped, so click again if no menu came.
        bool reopened = false;
        for (int attempt = 0; attempt < 8 && !reopened; ++attempt) {
            run("xdotool", {"mousemove", x, y, "click", "1"});
            // Past the double-click interval, so two attempts never make a double click.
            reopened = poll(DOUBLE_CLICK_SETTLE_MS, open_menu).has_value();
        }
        QVERIFY2(reopened, "no menu after the about box closed");
        run("xdotool", {"key", "Up", "Return"});
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
    }

    void crash_report_reaches_the_log() {
        XWindow icon;
        start_and_wait_for_icon(icon);
        const auto log_path = profile.user_dir() / "glimbrel.log";
        const qsizetype before = read_file(log_path).size();
        ::kill(static_cast<pid_t>(app.processId()), SIGSEGV);
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitStatus(), QProcess::CrashExit);

        const QString report = QString::fromUtf8(read_file(log_path).mid(before));
        QVERIFY2(report.startsWith("Fatal error: SIGSEGV (signal 11)"), qPrintable(report));
        // The GUI thread and Qt's own threads, each with its stack.
        static const QRegularExpression header(
            R"(^Thread \d+ \(.*\)( crashed)?:\n.*\[0x[0-9a-f]+\]$)",
            QRegularExpression::MultilineOption);
        qsizetype threads = 0;
        for (auto it = header.globalMatch(report); it.hasNext(); it.next())
            ++threads;
        QVERIFY2(threads >= 2, qPrintable(report));
        QVERIFY2(report.contains("glimbrel3app3run"), "no function names in the stacks");
    }
};

QTEST_GUILESS_MAIN(TestE2eTray)
#include "test_e2e_tray.moc"
