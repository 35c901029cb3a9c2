/*
 * Signs in with an email and password and checks what is returned, sent and stored on success, and
 * the message and code of the LoginError otherwise. Input that can't be right must be refused
 * before a request is made; after that the answer decides, either the service's own or one
 * scripted for the login path. attempt turns each outcome into a pair of strings, so the data
 * tables can list the expected message and code side by side.
 */
#include "account/auth_client.h"
#include "core/build_info.h"

#include "service_session.h"

#include <QTest>

using namespace glimbrel;

class TestLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceSession> session;

    // Signs in and gives the LoginError's message and code ("" for success).
    std::pair<QString, QString> attempt(const std::string& email, const std::string& password) {
        try {
            account::login_with_password(email, password, "0f0e0d0c-aaaa-4bbb-8ccc-123456789abc");
            return {"", ""};
        } catch (const account::LoginError& e) {
            // Only LoginError becomes a pair. Any other exception passes through, so it can't be
            // mistaken for an expected row.
            return {QString::fromStdString(e.what()), QString::fromStdString(e.code())};
        }
    }

  private slots:
    void initTestCase() { session = std::make_unique<ServiceSession>(); }
    // Starting with no token and no record is what gives meaning to the later checks that a failed
    // sign-in stored nothing.
    void init() { session->start_signed_out(); }

    void email_is_trimmed_and_lower_cased() {
        // Leading spaces, the trailing space and tab, and the capitals must all be gone, both in
        // the request and in the returned user.
        const auto user =
            account::login_with_password("  User@Example.COM \t", "correct horse", "id-1");
        QCOMPARE(text(user["email"]), QString("user@example.com"));
        QVERIFY(account::is_logged_in());
        // Signing in fills the account cache too, not just the token.
        QCOMPARE(text(account::load_account().value()["username"]), QString("tester"));

        const auto sent = session->sent("/api/auth/login").at(0);
        // The recorded request holds its body as text, so it has to be parsed before its fields
        // can be compared.
        const auto body = nlohmann::json::parse(sent["body"].get<std::string>());
        QCOMPARE(text(body["email"]), QString("user@example.com"));
        QCOMPARE(text(body["install_id"]), QString("id-1"));
        QCOMPARE(text(sent["headers"]["Origin"]), QString::fromStdString(api_base()));
        QCOMPARE(text(sent["headers"]["Content-Type"]), QString("application/json"));
    }

    void refused_without_a_call_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::newRow("no at sign") << "user.example.com"
                                    << "pw"
                                    << "Enter a valid email address."
                                    << "invalid_email";
        // Trimming leaves nothing, so this fails the same email check as the row above.
        QTest::newRow("blank e-mail") << "   "
                                      << "pw"
                                      << "Enter a valid email address."
                                      << "invalid_email";
        // Shares its code with a wrong password, but the message differs because the service was
        // never asked.
        QTest::newRow("empty password") << "user@example.com"
                                        << ""
                                        << "Password is required."
                                        << "invalid_credentials";
    }
    void refused_without_a_call() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, code);
        const auto [got_message, got_code] = attempt(email.toStdString(), password.toStdString());
        QCOMPARE(got_message, message);
        QCOMPARE(got_code, code);
        // The refusal must come from the input check alone, with nothing sent to the login path.
        QVERIFY(session->sent("/api/auth/login").empty());
    }

    void answers_data() {
        QTest::addColumn<QString>("script"); // answers for /api/auth/login; "" = the real one
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        // No script, so the service itself turns down the password "wrong" that the test below
        // sends.
        QTest::newRow("wrong password") << ""
                                        << "Incorrect email or password."
                                        << "invalid_credentials";
        // The service's own text, "slow", is dropped in favour of a fixed sentence for this
        // status.
        QTest::newRow("429") << scripted(json_answer(429, {{"error", "slow"}}))
                             << "Too many attempts — please wait a minute and try again."
                             << "rate_limited";
        QTest::newRow("403") << scripted(json_answer(403, nlohmann::json::object()))
                             << "Sign-in is not allowed from this app build. Please update "
                                "Glimbrel."
                             << "forbidden";
        // The HTML page must not leak into the message; the status alone picks the text.
        QTest::newRow("503 html") << scripted(text_answer(503, "<h1>down</h1>", "text/html"))
                                  << "Glimbrel server is having trouble. Please try again in a "
                                     "minute."
                                  << "server_error";
        // A status with no sentence of its own shows the service's error text, under the code
        // unknown.
        QTest::newRow("418 with error text")
            << scripted(json_answer(418, {{"error", "I am a teapot"}})) << "I am a teapot"
            << "unknown";
        // Text that isn't JSON is not shown, so the message is built from the status. An upload
        // differs here: it does use a plain text body as its message.
        QTest::newRow("418 not JSON") << scripted(text_answer(418, "teapot")) << "HTTP 418"
                                      << "unknown";
        QTest::newRow("200 not JSON") << scripted(text_answer(200, "<html>", "text/html"))
                                      << "Unexpected server response. Please try again."
                                      << "server_error";
        // A token without a user is not a sign-in. This row and the next, where the user is there
        // but the token is empty, end in the same message.
        QTest::newRow("200 without user")
            << scripted(json_answer(200, {{"token", "tok_x"}}))
            << "Server did not return a session token. Please try again."
            << "server_error";
        QTest::newRow("200 with empty token")
            << scripted(json_answer(200, {{"token", ""}, {"user", {{"id", 1}}}}))
            << "Server did not return a session token. Please try again."
            << "server_error";
        QTest::newRow("dropped connection")
            << scripted(dropped_answer())
            << "Can't reach Glimbrel — check your internet connection."
            << "network";
    }
    void answers() {
        QFETCH(QString, script);
        QFETCH(QString, message);
        QFETCH(QString, code);
        if (!script.isEmpty())
            session->service.script("/api/auth/login", nlohmann::json::parse(script.toStdString()));
        // The password matters only in the row without a script; the scripted answers are given
        // whatever is sent.
        const auto [got_message, got_code] = attempt("user@example.com", "wrong");
        QCOMPARE(got_message, message);
        QCOMPARE(got_code, code);
        // Token and record must both be missing, including after the 200 rows, one of which does
        // carry a token.
        QVERIFY2(!account::is_logged_in() && !account::load_account(), "nothing is stored");
    }

    void service_unreachable() {
        session->service.stop();
        // The password is the right one, so only the stopped service can make this fail.
        const auto [message, code] = attempt("user@example.com", "correct horse");
        // Restarted before the comparisons, because a failed one returns and the next tests need
        // the service.
        session->service.start();
        QCOMPARE(message, QString("Can't reach Glimbrel — check your internet connection."));
        QCOMPARE(code, QString("network"));
    }
};

QTEST_GUILESS_MAIN(TestLogin)
#include "test_login.moc"
