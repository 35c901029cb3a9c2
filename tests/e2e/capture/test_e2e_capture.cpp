// The real glimbrel under the test session's X server: its global hotkeys, pressed by
// xdotool from another process, bring up the frozen full-desktop overlay; a delayed capture
// counts down on screen and grabs after it, without it; the first three overlays, counted
// across a restart, show the hint line at the top of the screen.
#include "clipboard_paste.h"
#include "core/settings.h"
#include "e2e_process.h"
#include "test_profile.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <optional>

using glimbrel::test::overlay_shown;
using glimbrel::test::poll;
using glimbrel::test::run;

namespace {

// The hint's white text: the dimmed picture has no pixel this bright.
int white_pixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += qMin(c.red(), qMin(c.green(), c.blue())) >= 235;
        }
    return count;
}

// The top middle of the screen, where the hint goes; the tray host sits at the right end.
const QRect HINT_BAND(560, 0, 800, 80);

QImage screen_part(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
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

    // Whether the overlay that the hotkey brings up now shows the hint, judged once it has
    // painted its magnifier beside the pointer: its first paint covers the whole desktop.
    std::optional<bool> overlay_shows_hint() {
        run("xdotool", {"mousemove", "900", "600"});
        if (!glimbrel::test::press_until_overlay("ctrl+alt+5", 15000))
            return std::nullopt;
        if (!poll(3000, [] { return white_pixels(screen_part(QRect(900, 600, 300, 300))) > 0; }))
            return std::nullopt;
        return white_pixels(screen_part(HINT_BAND)) > 0;
    }

    void start_app() {
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(GLIMBREL_BINARY, {});
        QVERIFY(app.waitForStarted());
    }

    void hint_shows_on_the_first_three_overlays_across_a_restart() {
        auto record = glimbrel::settings::load_settings();
        record["splash_completed"] = true;
        record["overlay_hints_shown"] = 0;
        glimbrel::settings::save_settings(record);
        start_app();
        QCOMPARE(overlay_shows_hint(), std::optional(true));
        run("xdotool", {"key", "Escape"});
        QVERIFY(poll(3000, [] { return !overlay_shown(); }));
        // The second one takes the whole desktop with a click: the hint is not in it.
        const QByteArray before = glimbrel::test::paste("image/png");
        QCOMPARE(overlay_shows_hint(), std::optional(true));
        run("xdotool", {"click", "1"});
        const auto png = poll(10000, [&]() -> std::optional<QByteArray> {
            const QByteArray now = glimbrel::test::paste("image/png");
            return now.isEmpty() || now == before ? std::nullopt : std::optional(now);
        });
        QVERIFY2(png, "no picture reached the clipboard");
        QCOMPARE(white_pixels(QImage::fromData(*png, "PNG").copy(HINT_BAND)), 0);

        app.kill();
        app.waitForFinished();
        start_app();
        QCOMPARE(overlay_shows_hint(), std::optional(true));
        run("xdotool", {"key", "Escape"});
        QVERIFY(poll(3000, [] { return !overlay_shown(); }));
        QCOMPARE(overlay_shows_hint(), std::optional(false));
        run("xdotool", {"key", "Escape"});
    }

    void delayed_capture_grabs_after_the_countdown_without_it() {
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        glimbrel::test::skip_first_run_welcome();
        app.start(GLIMBREL_BINARY, {});
        QVERIFY(app.waitForStarted());
        QVERIFY2(poll(15000, glimbrel::test::docked_icon), "the program never docked");
        const QByteArray before = glimbrel::test::paste("image/png");
        QElapsedTimer since;
        since.start();
        const auto sent =
            glimbrel::test::run_to_end(GLIMBREL_BINARY, {"capture", "fullscreen", "--delay", "2"});
        QCOMPARE(sent.code, 0);
        const auto countdown = poll(3000, [] {
            const QString id =
                run("xdotool", {"search", "--onlyvisible", "--name", "^Glimbrel countdown$"})
                    .trimmed();
            return id.isEmpty() ? std::nullopt : glimbrel::test::describe(id);
        });
        QVERIFY2(countdown, "no countdown on screen");
        // Its border's blue, as the screen shows it now.
        const QColor blue(0, 120, 212);
        const auto blue_pixels = [&](const QImage& image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y) == blue;
            return count;
        };
        const QImage shown =
            QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(countdown->geometry);
        QVERIFY(blue_pixels(shown) > 0);

        const auto png = poll(10000, [&]() -> std::optional<QByteArray> {
            const QByteArray now = glimbrel::test::paste("image/png");
            if (now.isEmpty() || now == before)
                return std::nullopt;
            return now;
        });
        QVERIFY2(png, "no picture reached the clipboard");
        QVERIFY2(since.elapsed() >= 2000, qPrintable(QString::number(since.elapsed())));
        const QImage picture = QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), QSize(1920, 1080));
        QCOMPARE(blue_pixels(picture.copy(countdown->geometry)), 0);
    }
};

QTEST_MAIN(TestE2eCapture)
#include "test_e2e_capture.moc"
