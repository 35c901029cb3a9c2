// The tray as a first start meets it, under the session's X server and tray host with real
// hotkey grabs: the start-up update balloon waits until the welcome splash is gone (it would
// cover the card), the tray then says where the program went and which hotkey captures, and
// the icon's tooltip names the capture hotkeys in force. Combinations no other test grabs
// (the display's tests run side by side).
#include "app/glimbrel.h"
#include "core/build_info.h"
#include "core/settings.h"
#include "onboarding/welcome_splash.h"
#include "update/startup_update_check.h"

#include "release_service.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace glimbrel;

namespace {

void store_hotkeys(const char* region, const char* fullscreen, const char* upload) {
    auto record = settings::load_settings();
    record["hotkeys"] = {{"region", region},
                         {"fullscreen", fullscreen},
                         {"upload_region", upload},
                         {"open_clipboard", "Alt+Shift+F4"},
                         {"open_latest", "Alt+Shift+F5"}};
    settings::save_settings(record);
}

QString tray_tooltip(const QString& keys) {
    return QString("Glimbrel v%1 — %2").arg(APP_VERSION, keys);
}

} // namespace

class TestFirstRun : public QObject {
    Q_OBJECT

  private slots:
    void update_balloon_waits_for_the_splash() {
        ReleaseService release;
        release.service.set_release(ReleaseService::manifest("linux", "9.9.9", "u", "ab"));
        store_hotkeys("Alt+Shift+F1", "Alt+Shift+F2", "Alt+Shift+F3");

        app::Glimbrel controller(qApp);
        QCOMPARE(controller.tray->toolTip(), tray_tooltip("Alt+Shift+F1 / F2 / F3"));
        QSignalSpy balloons(&controller, &app::Glimbrel::balloon_shown);
        QPointer<onboarding::WelcomeSplash> splash = onboarding::show_splash();
        controller.watch_splash(splash);
        // Past the moment the update balloon is due.
        QTest::qWait(update::StartupUpdateCheck::BALLOON_DELAY_MS + 2000);
        QCOMPARE(balloons.count(), 0);

        QTest::keyClick(splash.data(), Qt::Key_Escape);
        QTRY_VERIFY(!splash);
        QCOMPARE(balloons.count(), 1);
        QCOMPARE(balloons[0][1].toString(),
                 QString("Glimbrel is in your tray — press Alt+Shift+F1 to capture an area."));
        QTRY_COMPARE_WITH_TIMEOUT(balloons.count(), 2, 10000);
        QCOMPARE(balloons[1][0].toString(), QString("Glimbrel 9.9.9 Available"));

        // Changed hotkeys reach the tooltip; modifiers that differ are written out.
        store_hotkeys("Alt+Shift+F1", "Ctrl+Alt+Shift+F2", "Alt+Shift+F3");
        controller.reregister_hotkeys();
        QCOMPARE(controller.tray->toolTip(),
                 tray_tooltip("Alt+Shift+F1 / Ctrl+Alt+Shift+F2 / Alt+Shift+F3"));
        controller.cleanup();
    }
};

QTEST_MAIN(TestFirstRun)
#include "test_first_run.moc"
