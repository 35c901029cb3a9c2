// Starts the real glimbrel with a fresh per-user folder and checks it from outside: the
// tray host holds its icon, a click opens the menu, its files appear, "Quit" ends it.
#include "clipboard_paste.h"
#include "core/settings.h"
#include "e2e_process.h"
#include "test_profile.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <optional>

namespace {

using glimbrel::test::describe;
using glimbrel::test::docked_icon;
using glimbrel::test::overlay_shown;
using glimbrel::test::poll;
using glimbrel::test::run;
using glimbrel::test::visible_window_ids;
using glimbrel::test::XWindow;

QByteArray read_file(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Qt's double-click interval (400 ms) and a margin for the program to handle the clicks.
constexpr int DOUBLE_CLICK_SETTLE_MS = 600;

} // namespace

class TestE2eTray : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;
    QProcess app;

    void start_and_wait_for_icon(XWindow& icon) {
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        glimbrel::test::skip_first_run_welcome();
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
        app.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    }

    void tray_menu_and_quit() {
        XWindow icon;
        start_and_wait_for_icon(icon);
        QVERIFY(icon.geometry.width() > 0 && icon.geometry.height() > 0);

        const QStringList before = visible_window_ids();
        const auto open_menu = [&before]() -> std::optional<XWindow> {
            for (const QString& id : visible_window_ids())
                if (!before.contains(id))
                    if (auto window = describe(id);
                        window && window->override_redirect && window->geometry.height() > 200)
                        return window;
            return std::nullopt;
        };
        const QString x = QString::number(icon.geometry.center().x());
        const QString y = QString::number(icon.geometry.center().y());

        // A double click is a capture, not a menu: the menu of its first click closes again,
        // and the capture's overlay (the whole desktop and a pixel beyond) shows; Escape ends it.
        run("xdotool", {"mousemove", x, y, "click", "--repeat", "2", "--delay", "80", "1"});
        const auto overlay = [&before]() -> std::optional<XWindow> {
            for (const QString& id : visible_window_ids())
                if (auto window = describe(id);
                    window && !before.contains(id) && window->geometry == QRect(-1, -1, 1922, 1082))
                    return window;
            return std::nullopt;
        };
        QVERIFY2(poll(5000, overlay), "a double click showed no capture overlay");
        QVERIFY2(!open_menu(), "a double click left the menu open");
        run("xdotool", {"key", "Escape"});
        QVERIFY(poll(5000, [&] { return !overlay(); }));
        QTest::qWait(DOUBLE_CLICK_SETTLE_MS);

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
            for (const QString& id : visible_window_ids())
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

    // With the program's own windows kept out of the picture, every one of them leaves the
    // screen for the grab, except the tray icon, which stays docked; each comes back where it
    // was, and the icon's menu still opens.
    void own_windows_hidden_for_a_grab_come_back() {
        auto record = glimbrel::settings::load_settings();
        record["capture_include_own_windows"] = false;
        glimbrel::settings::save_settings(record);
        XWindow icon;
        start_and_wait_for_icon(icon);
        const QStringList before = visible_window_ids();
        const auto editors = [&before] {
            QList<XWindow> found;
            for (const QString& id : visible_window_ids())
                if (auto window = describe(id);
                    window && !before.contains(id) && !window->override_redirect)
                    found << *window;
            return found;
        };
        const auto capture = [&editors](qsizetype count) {
            return poll(15000, [&] {
                run("xdotool", {"key", "ctrl+alt+6"});
                return poll(1000, [&] { return editors().size() == count; });
            });
        };
        QVERIFY2(capture(1), "no editor after a full-screen capture");
        const XWindow first = editors().first();
        QVERIFY2(capture(2), "no second editor");
        bool first_back = false;
        for (const XWindow& editor : editors())
            first_back |= editor.id == first.id && editor.geometry == first.geometry;
        QVERIFY2(first_back, "the first editor did not come back where it was");

        const auto docked = docked_icon();
        QVERIFY2(docked, "the tray icon left the tray");
        QCOMPARE(docked->id, icon.id);
        const QStringList shown = visible_window_ids();
        run("xdotool", {"mousemove", QString::number(icon.geometry.center().x()),
                        QString::number(icon.geometry.center().y()), "click", "1"});
        QVERIFY2(poll(5000,
                      [&shown]() -> std::optional<XWindow> {
                          for (const QString& id : visible_window_ids())
                              if (auto window = describe(id); window && !shown.contains(id) &&
                                                              window->override_redirect &&
                                                              window->geometry.height() > 200)
                                  return window;
                          return std::nullopt;
                      }),
                 "no menu opened after the captures");
    }

    // A menu entry's grab waits until the menu has left the screen and the program below has
    // drawn its window again, late as it is (its pixels stay the menu's until then): the
    // picture shows the window there, none of the menu.
    void menu_entry_picture_has_none_of_the_menu() {
        // Below the tray host's panel, so the icon stays clickable.
        const QRect area(0, 40, 1920, 1040);
        const QColor colour(0x20, 0xa0, 0x40);
        QProcess below;
        below.start(SLOW_WINDOW, {QString::number(area.x()), QString::number(area.y()),
                                  QString::number(area.width()), QString::number(area.height()),
                                  colour.name().mid(1), "30"});
        QVERIFY2(poll(10000,
                      [] {
                          return run("xwininfo", {"-root", "-children"}).contains("1920x1040+0+40");
                      }),
                 "the window below never showed");
        XWindow icon;
        start_and_wait_for_icon(icon);
        const QStringList before = visible_window_ids();
        const QByteArray clipboard_before = glimbrel::test::paste("image/png");
        run("xdotool", {"mousemove", QString::number(icon.geometry.center().x()),
                        QString::number(icon.geometry.center().y()), "click", "1"});
        const auto menu = poll(5000, [&before]() -> std::optional<XWindow> {
            for (const QString& id : visible_window_ids())
                if (auto w = describe(id);
                    w && !before.contains(id) && w->override_redirect && w->geometry.height() > 200)
                    return w;
            return std::nullopt;
        });
        QVERIFY2(menu, "no menu opened on a click");
        // "Capture fullscreen", the second entry, highlighted and taken.
        run("xdotool", {"key", "Down", "Down", "Return"});
        const auto png = poll(10000, [&]() -> std::optional<QByteArray> {
            const QByteArray now = glimbrel::test::paste("image/png");
            return now.isEmpty() || now == clipboard_before ? std::nullopt
                                                            : std::optional<QByteArray>(now);
        });
        QVERIFY2(png, "no picture reached the clipboard");
        const QImage picture = QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), QSize(1920, 1080));

        const QRect checked = menu->geometry.intersected(area);
        QVERIFY(checked.width() > 100 && checked.height() > 200);
        int wrong = 0;
        for (int y = checked.top(); y <= checked.bottom(); ++y)
            for (int x = checked.left(); x <= checked.right(); ++x)
                wrong += picture.pixelColor(x, y) != colour;
        QVERIFY2(wrong == 0, qPrintable(QString("%1 pixels of the menu's place on the picture "
                                                "are not the window below")
                                            .arg(wrong)));
        below.kill();
        below.waitForFinished();
    }

    // GLIMBREL_PLATFORM forces a backend: on the null one the program runs in the tray
    // without its global hotkeys; a name the program does not know is reported and the
    // program picks its backend as usual.
    void platform_variable_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("hotkeys");
        QTest::newRow("null") << "null"
                              << "WARNING glimbrel: platform backend: null "
                                 "(GLIMBREL_PLATFORM=null): screen grabs and global hotkeys are "
                                 "unavailable\n"
                              << false;
        QTest::newRow("unknown")
            << "quartz"
            << "WARNING glimbrel: platform backend: x11 (GLIMBREL_PLATFORM=quartz names no "
               "backend (known: wayland, x11, null); an X connection is open)\n"
            << true;
    }
    void platform_variable() {
        QFETCH(QString, value);
        QFETCH(QString, note);
        QFETCH(bool, hotkeys);
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GLIMBREL_PLATFORM", value);
        app.setProcessEnvironment(environment);
        const auto log_path = profile.user_dir() / "glimbrel.log";
        const qsizetype before = read_file(log_path).size();
        XWindow icon;
        start_and_wait_for_icon(icon);
        const QString log = QString::fromUtf8(read_file(log_path).mid(before));
        QVERIFY2(log.contains(note), qPrintable(log));
        QCOMPARE(log.contains("global hotkeys are not available on this display"), !hotkeys);

        const auto press_shows_overlay = [] {
            run("xdotool", {"key", "ctrl+alt+5"});
            return poll(500, overlay_shown);
        };
        QCOMPARE(poll(hotkeys ? 15000 : 3000, press_shows_overlay), hotkeys);
        run("xdotool", {"key", "Escape"});
        QVERIFY(poll(3000, [] { return !overlay_shown(); }));
        QCOMPARE(app.state(), QProcess::Running);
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
