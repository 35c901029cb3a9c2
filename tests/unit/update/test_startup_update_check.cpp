// The start-up check's balloon: two seconds after a newer release is reported, once, and
// never for the version the settings name in last_update_dismissed.
#include "release_service.h"
#include "update/startup_update_check.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace glimbrel;

// Runs the start-up check against a local release service and watches its two signals,
// update_available and balloon_due. Each test publishes a release, builds a check from a settings
// record and the current version, connects its spies and only then calls start(). The spies and
// QTest waits run the event loop that delivers the signals. The service is started once and
// shared, so init() resets it before each test.
class TestStartupUpdateCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<ReleaseService> session;

    // Copies the pairs into a Record that starts as an object, so record({}), which passes JSON
    // null and has no items, still gives an empty object.
    static settings::Record record(const nlohmann::ordered_json& values) {
        settings::Record r = settings::Record::object();
        for (const auto& [key, value] : values.items())
            r[key] = value;
        return r;
    }

  private slots:
    void initTestCase() { session = std::make_unique<ReleaseService>(); }
    void init() { session->service.reset(); }

    void balloon_once_two_seconds_after_the_report() {
        const std::string changelog(200, 'x');
        session->service.set_release(
            ReleaseService::manifest("linux", "9.0.0", "https://cdn.test/l", "ab12", changelog));
        // The empty record names neither setting. start() has to return true below, so a missing
        // check_updates counts as on.
        update::StartupUpdateCheck check(record({}), "2.1.5");
        QSignalSpy reported(&check, &update::StartupUpdateCheck::update_available);
        QSignalSpy balloons(&check, &update::StartupUpdateCheck::balloon_due);
        QThread* reported_on = nullptr;
        connect(&check, &update::StartupUpdateCheck::update_available, this,
                [&reported_on] { reported_on = QThread::currentThread(); });
        QVERIFY(check.start());

        QVERIFY(reported.wait(10000));
        QCOMPARE(reported_on, qApp->thread());
        QCOMPARE(reported.at(0), QVariantList({"9.0.0", "https://cdn.test/l",
                                               QString::fromStdString(changelog), "ab12"}));
        QCOMPARE(balloons.count(), 0);
        // Stops 500 ms short of the delay, at 1.5 of the 2 seconds, so a balloon shown too early
        // is caught by the count after it.
        QTest::qWait(update::StartupUpdateCheck::BALLOON_DELAY_MS - 500);
        QCOMPARE(balloons.count(), 0);
        QVERIFY(balloons.wait(2000));
        // The 200-character changelog is cut to its first 120 characters and follows the fixed
        // sentence on a line of its own.
        QCOMPARE(balloons.at(0),
                 QVariantList({"Glimbrel 9.0.0 Available",
                               "A new version is ready to download.\n" + QString(120, 'x')}));
        // Keeps the event loop running after the first balloon, so that a second one would be
        // counted.
        QTest::qWait(500);
        QCOMPARE(balloons.count(), 1);
    }

    void no_changelog_no_second_line() {
        session->service.set_release(ReleaseService::manifest("linux", "9.0.0", "u", "ab"));
        update::StartupUpdateCheck check(record({{"check_updates", true}}), "2.1.5");
        QSignalSpy balloons(&check, &update::StartupUpdateCheck::balloon_due);
        QVERIFY(check.start());
        QVERIFY(balloons.wait(10000));
        QCOMPARE(balloons.at(0).at(1).toString(), QString("A new version is ready to download."));
    }

    // The dismissed release is still reported; only its balloon is held back. Waiting for the
    // report first shows that the silence is not just an unanswered check.
    void dismissed_version_shows_no_balloon() {
        session->service.set_release(ReleaseService::manifest("linux", "9.0.0", "u", "ab"));
        update::StartupUpdateCheck check(record({{"last_update_dismissed", "9.0.0"}}), "2.1.5");
        QSignalSpy reported(&check, &update::StartupUpdateCheck::update_available);
        QSignalSpy balloons(&check, &update::StartupUpdateCheck::balloon_due);
        QVERIFY(check.start());
        QVERIFY(reported.wait(10000));
        // Ends 500 ms after the moment the balloon would have been due.
        QTest::qWait(update::StartupUpdateCheck::BALLOON_DELAY_MS + 500);
        QCOMPARE(balloons.count(), 0);
    }

    // Dismissal holds for the exact version: 9.0.0 was dismissed, so 9.0.1 gets its balloon.
    void other_version_than_the_dismissed_one_shows() {
        session->service.set_release(ReleaseService::manifest("linux", "9.0.1", "u", "ab"));
        update::StartupUpdateCheck check(record({{"last_update_dismissed", "9.0.0"}}), "2.1.5");
        QSignalSpy balloons(&check, &update::StartupUpdateCheck::balloon_due);
        QVERIFY(check.start());
        QVERIFY(balloons.wait(10000));
    }

    void turned_off_asks_nothing() {
        session->service.set_release(ReleaseService::manifest("linux", "9.0.0", "u", "ab"));
        update::StartupUpdateCheck check(record({{"check_updates", false}}), "2.1.5");
        QVERIFY(!check.start());
        // Leaves time for a stray request to arrive before they are counted.
        QTest::qWait(300);
        QCOMPARE(session->service.requests("/api/releases/latest").size(), size_t(0));
    }

    void gone_before_the_report_is_harmless() {
        // Holds the answer back for 300 ms, so the check is destroyed at the end of the block
        // below while its request is unanswered.
        session->service.script("/api/releases/latest",
                                nlohmann::json::array({{{"delay_ms", 300}}}));
        session->service.set_release(ReleaseService::manifest("linux", "9.0.0", "u", "ab"));
        {
            update::StartupUpdateCheck check(record({}), "2.1.5");
            QVERIFY(check.start());
        }
        // Outlasts the delayed answer, which therefore arrives with no check left to receive it.
        // The one request counted afterwards proves that the check had really gone out.
        QTest::qWait(800);
        QCOMPARE(session->service.requests("/api/releases/latest").size(), size_t(1));
    }
};

QTEST_MAIN(TestStartupUpdateCheck)
#include "test_startup_update_check.moc"
