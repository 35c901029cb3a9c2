// The real glimbrel under the test session's X server: its global hotkeys, pressed by
// xdotool from another process, bring up the frozen full-desktop overlay.
#include "test_profile.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

#include <optional>

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The program's mapped top-level windows with their absolute geometry.
QList<QRect> visible_windows() {
    QList<QRect> windows;
    const auto ids = run("xdotool", {"search", "--onlyvisible", "--classname", "glimbrel"})
                         .split('\n', Qt::SkipEmptyParts);
    static const QRegularExpression x(R"(Absolute upper-left X:\s+(-?\d+))");
    static const QRegularExpression y(R"(Absolute upper-left Y:\s+(-?\d+))");
    static const QRegularExpression w(R"(Width:\s+(\d+))");
    static const QRegularExpression h(R"(Height:\s+(\d+))");
    for (const QString& id : ids) {
        const QString info = run("xwininfo", {"-id", id});
        if (!info.contains("Map State: IsViewable"))
            continue;
        windows << QRect(x.match(info).captured(1).toInt(), y.match(info).captured(1).toInt(),
                         w.match(info).captured(1).toInt(), h.match(info).captured(1).toInt());
    }
    return windows;
}

// The overlay covers the 1920 x 1080 desktop and a pixel more on every side.
bool overlay_shown() {
    return visible_windows().contains(QRect(-1, -1, 1922, 1082));
}

bool poll(int ms, const std::function<bool()>& probe) {
    QDeadlineTimer deadline(ms);
    while (!probe()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

} // namespace

class TestE2eCapture : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;
    QProcess app;

  private slots:
    void cleanup() {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    }

    void hotkey_shows_the_overlay_and_escape_removes_it() {
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(GLIMBREL_BINARY, {});
        QVERIFY(app.waitForStarted());
        // Ready once its grabs are in place: until then the press reaches nobody.
        QVERIFY2(poll(15000,
                      [] {
                          run("xdotool", {"key", "ctrl+alt+5"});
                          return poll(500, overlay_shown);
                      }),
                 "Ctrl+Alt+5 never showed the overlay");
        run("xdotool", {"key", "Escape"});
        QVERIFY2(poll(3000, [] { return !overlay_shown(); }), "Escape left the overlay on screen");
        run("xdotool", {"key", "ctrl+alt+5"});
        QVERIFY(poll(3000, overlay_shown));
        run("xdotool", {"key", "Escape"});
        QVERIFY(poll(3000, [] { return !overlay_shown(); }));
    }
};

QTEST_MAIN(TestE2eCapture)
#include "test_e2e_capture.moc"
