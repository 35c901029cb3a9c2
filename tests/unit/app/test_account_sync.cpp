// The start-up account sync against the service stand-in.
#include "account/account_cache.h"
#include "account/auth_client.h"
#include "app/account_sync.h"
#include "core/settings.h"
#include "service_stand_in.h"
#include "test_profile.h"

#include <QFile>
#include <QTest>

#include <cstdlib>

using namespace glimbrel;

class TestAccountSync : public QObject {
    Q_OBJECT

    test::TestProfile profile;
    std::unique_ptr<test::ServiceStandIn> service;

    // Loads the settings anew, so the comparison sees what the sync saved and not the record the
    // test holds.
    static QString cached_tier() {
        return QString::fromStdString(
            settings::load_settings()["account_cached_tier"].get<std::string>());
    }

  private slots:
    void initTestCase() {
        service = std::make_unique<test::ServiceStandIn>();
        // Read once per process, so before the first call.
        qputenv("GLIMBREL_API_BASE", service->base_url().c_str());
    }

    // A signed-out start (no token, no account cached) keeps the credential store's library
    // out of the process; it runs first, before any sign-in here loads it.
    void signed_out_start_leaves_the_credential_store_unloaded() {
        app::sync_account_tier();
        QFile maps("/proc/self/maps");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libqt6keychain"));
        QVERIFY2(!mapped.contains("libsecret"), "the credential store was asked");
        QVERIFY(service->requests("/api/auth/me").empty());
    }

    // Each row answers /api/auth/me with `answer` (a body, or a failing status) after the
    // settings held the tier "team".
    void tier_follows_the_account_data() {
        QTest::addColumn<bool>("signed_in");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("tier");
        QTest::newRow("the account's tier")
            << true << R"({"user": {"email": "user@example.com", "tier": "pro"}})"
            << "pro";
        QTest::newRow("an account without tier counts as free")
            << true << R"({"user": {"email": "user@example.com"}})"
            << "free";
        QTest::newRow("the stand-in's own account") << true << ""
                                                    << "free";
        QTest::newRow("signed out: unchanged") << false << ""
                                               << "team";
        QTest::newRow("token refused: unchanged") << true << "401"
                                                  << "team";
        QTest::newRow("service down: unchanged") << true << "500"
                                                 << "team";
    }
    void tier_follows_the_account() {
        QFETCH(bool, signed_in);
        QFETCH(QString, answer);
        QFETCH(QString, tier);
        service->reset();
        account::clear_token();
        account::clear_account();
        if (signed_in)
            account::login_with_password("user@example.com", "correct horse");
        auto record = settings::load_settings();
        // Planted after the sign-in, so nothing the sign-in stores can overwrite it.
        record["account_cached_tier"] = "team";
        settings::save_settings(record);
        if (answer == "401" || answer == "500")
            service->script("/api/auth/me", {{{"status", answer.toInt()}, {"body", "{}"}}});
        else if (!answer.isEmpty())
            service->script("/api/auth/me", {{{"status", 200}, {"body", answer.toStdString()}}});

        // The tier is compared without waiting, so the sync has to be finished when this call
        // returns.
        app::sync_account_tier();
        QCOMPARE(cached_tier(), tier);
    }
};

QTEST_GUILESS_MAIN(TestAccountSync)
#include "test_account_sync.moc"
