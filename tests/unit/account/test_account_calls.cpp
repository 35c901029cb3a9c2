/*
 * Runs the account calls against the service held by one ServiceSession, which all tests share and
 * which is put back to signed out before each. A test signs in or saves a token by hand, may
 * script answers for a path, makes the call, and then checks the requests sent and what is left of
 * the token and the cached record. Tests that stop the service start it again before their first
 * check, because a failed check returns at once and would leave the service down for the tests
 * after it.
 */
#include "account/auth_client.h"

#include "file_bytes.h"
#include "service_session.h"

#include <QTest>

using namespace glimbrel;
using glimbrel::test::read_file;

class TestAccountCalls : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceSession> session;
    const account::Record cached = {{"email", "cached@example.com"}, {"tier", "pro"}};

    // Needs the service running. It leaves both a token and an account record behind, which the
    // logout tests then expect to vanish.
    void sign_in() { account::login_with_password("user@example.com", "correct horse"); }

  private slots:
    void initTestCase() { session = std::make_unique<ServiceSession>(); }
    void init() { session->start_signed_out(); }

    void signed_out_makes_no_call() {
        QVERIFY(!account::is_logged_in());
        QVERIFY(!account::fetch_me());
        QVERIFY(!account::fetch_usage());
        // Logging out with no token stored must not cause a request either.
        account::logout();
        QVERIFY(session->sent("").empty());
    }

    void me_and_usage_when_signed_in() {
        sign_in();
        const auto me = account::fetch_me();
        QVERIFY(me);
        QCOMPARE(text((*me)["display_name"]), QString("Test User"));
        const auto usage = account::fetch_usage();
        QVERIFY(usage);
        QCOMPARE(text((*usage)["quota"]["remaining"]), QString("47"));
        QCOMPARE(text((*usage)["stats"]["total_views"]), QString("345"));
        const auto sent = session->sent("/api/user/usage").at(0);
        // The expected token is read back from the store, since the service chooses it at sign-in.
        QCOMPARE(text(sent["headers"]["Authorization"]),
                 QString::fromStdString("Bearer " + account::load_token().value()));
    }

    void unauthorized_signs_out_locally() {
        // This token is made up here, not issued by a sign-in, so the service refuses it. The
        // refusal must remove both the token and the cached record.
        QVERIFY(account::save_token("tok_revoked_elsewhere"));
        account::save_account(cached);
        QVERIFY(!account::fetch_me());
        QVERIFY(!account::is_logged_in());
        QVERIFY(!account::load_account());
    }

    void other_status_gives_nothing_but_keeps_sign_in() {
        sign_in();
        // A 500 says nothing about whether the token is still good, so both fetches come back
        // empty but the token stays, unlike in the test above.
        session->service.script(
            "/api/auth/me", nlohmann::json::array({json_answer(500, nlohmann::json::object())}));
        session->service.script(
            "/api/user/usage", nlohmann::json::array({json_answer(500, nlohmann::json::object())}));
        QVERIFY(!account::fetch_me());
        QVERIFY(!account::fetch_usage());
        QVERIFY(account::is_logged_in());
    }

    void me_without_user_gives_nothing() {
        sign_in();
        // The answer is a readable 200, but its empty object holds no user to return.
        session->service.script(
            "/api/auth/me", nlohmann::json::array({json_answer(200, nlohmann::json::object())}));
        QVERIFY(!account::fetch_me());
    }

    void offline_gives_the_cache_data() {
        QTest::addColumn<QString>("script"); // answers for /api/auth/me; "" = unreachable
        QTest::newRow("unreachable") << "";
        // Two answers, so that fetch_me and the refresh_account_cache call after it both meet an
        // unreadable page.
        QTest::newRow("unreadable 200") << scripted(text_answer(200, "<html>", "text/html"),
                                                    text_answer(200, "<html>", "text/html"));
    }
    void offline_gives_the_cache() {
        QFETCH(QString, script);
        QVERIFY(account::save_token("tok_offline"));
        account::save_account(cached);
        const auto cache_file = session->profile.user_dir() / "account_cache.json";
        // The bytes are kept from before the calls, so a rewrite that changed anything in the file
        // would show, even with the email unchanged.
        const std::string before = read_file(cache_file);
        if (script.isEmpty())
            session->service.stop();
        else
            session->service.script("/api/auth/me", nlohmann::json::parse(script.toStdString()));
        const auto me = account::fetch_me();
        const auto refreshed = account::refresh_account_cache();
        if (script.isEmpty())
            session->service.start();
        QVERIFY(me && refreshed);
        QCOMPARE(text((*me)["email"]), QString("cached@example.com"));
        QCOMPARE(read_file(cache_file), before);
        QVERIFY(account::is_logged_in());
    }

    void refresh_stores_the_fresh_record() {
        sign_in();
        account::save_account(cached);
        const auto refreshed = account::refresh_account_cache();
        QVERIFY(refreshed);
        QCOMPARE(text(account::load_account().value()["email"]), QString("user@example.com"));
    }

    void logout_tells_the_service() {
        sign_in();
        // Read before logout, which deletes the stored token.
        const std::string token = account::load_token().value();
        account::logout();
        QVERIFY(!account::is_logged_in());
        QVERIFY(!account::load_account());
        const auto sent = session->sent("/api/auth/logout");
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(text(sent[0]["headers"]["Authorization"]),
                 QString::fromStdString("Bearer " + token));
    }

    void logout_offline_still_signs_out() {
        sign_in();
        // Stopped only after sign_in, which needs an answer from the service.
        session->service.stop();
        account::logout();
        session->service.start();
        QVERIFY(!account::is_logged_in());
        QVERIFY(!account::load_account());
    }
};

QTEST_GUILESS_MAIN(TestAccountCalls)
#include "test_account_calls.moc"
