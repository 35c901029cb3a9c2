// The real glimbrel under the test session's X server: its global hotkeys, pressed by
// xdotool from another process, bring up the frozen full-desktop overlay.
#include "e2e_process.h"
#include "test_profile.h"

#include <QProcess>
#include <QTest>

using glimbrel::test::overlay_shown;
using glimbrel::test::poll;
using glimbrel::test::run;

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
        glimbrel::test::skip_first_run_welcome();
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
