// The first start as the controller sees it: the start-up update balloon waits until the
// welcome splash is gone (it would cover the card), and the tray then says where the program
// went and which hotkey captures.
#include "app/glimbrel.h"
#include "core/settings.h"
#include "onboarding/welcome_splash.h"
#include "update/startup_update_check.h"

#include "release_service.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace glimbrel;

class TestFirstRun : public QObject {
    Q_OBJECT

  private slots:
    void update_balloon_waits_for_the_splash() {
        ReleaseService release;
        release.service.set_release(ReleaseService::manifest("linux", "9.9.9", "u", "ab"));
        auto record = settings::load_settings();
        record["hotkeys"] = {{"region", "Ctrl+Shift+4"}};
        settings::save_settings(record);

        app::Glimbrel controller(qApp);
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
                 QString("Glimbrel is in your tray — press Ctrl+Shift+4 to capture an area."));
        QTRY_COMPARE_WITH_TIMEOUT(balloons.count(), 2, 10000);
        QCOMPARE(balloons[1][0].toString(), QString("Glimbrel 9.9.9 Available"));
    }
};

QTEST_MAIN(TestFirstRun)
#include "test_first_run.moc"
