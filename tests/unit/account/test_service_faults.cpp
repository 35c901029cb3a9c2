// The service client against a hostile stand-in: deep, huge, dripping and odd answers end
// every call in bounded time with the call's ordinary failure, never a crash.
#include "account/auth_client.h"
#include "account/device_flow.h"

#include "fault_server.h"
#include "test_profile.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstdlib>

using namespace glimbrel;
using glimbrel::test::FaultServer;

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Builds an object with a usable token followed by a value nested 100 000 levels deep under the
// key. A reader that took the token and ignored the rest would sign in, so only a refusal of the
// whole answer passes.
std::string deep(const std::string& key) {
    return FaultServer::deep_json(100000, "{\"token\": \"t\", \"" + key + "\": ", "}");
}

} // namespace

class TestServiceFaults : public QObject {
    Q_OBJECT

    test::TestProfile profile_;
    FaultServer server_;

  private slots:
    void initTestCase() { qputenv("GLIMBREL_API_BASE", server_.base_url().c_str()); }
    void init() {
        account::clear_token();
        account::clear_account();
    }

    void sign_in_answers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::newRow("user nested 100 000 levels")
            << 200 << QByteArray::fromStdString(deep("user"))
            << "Unexpected server response. Please try again."
            << "server_error";
        // The line break and the control character shrink to one space. "teapot " is 7 characters,
        // and 193 more bring the text to 200, where it is cut and "..." is added.
        QTest::newRow("error text of 1 MB with control characters")
            << 418
            << QByteArray::fromStdString(
                   nlohmann::json{{"error", "teapot\r\n\x1b" + std::string(1 << 20, 'x')}}.dump())
            << "teapot " + QString(193, 'x') + "..."
            << "unknown";
    }
    void sign_in_answers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, code);
        server_.set(FaultServer::reply(status, body.toStdString()));
        try {
            account::login_with_password("user@example.com", "pw");
            QFAIL("signed in");
        } catch (const account::LoginError& e) {
            QCOMPARE(q(e.what()), message);
            QCOMPARE(q(e.code()), code);
        }
        // The nested answer holds a token, which must not have been stored.
        QVERIFY(!account::is_logged_in());
    }

    // Values outside any sane range fall back to the defaults instead of overflowing.
    void device_code_numbers_out_of_range_data() {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("expires_in");
        QTest::addColumn<int>("read_interval");
        QTest::addColumn<int>("read_expires_in");
        // Both are valid JSON numbers, but 1e10 is too large for a 32-bit int and 1e300 for any
        // built-in integer type.
        QTest::newRow("1e10 and 1e300") << "1e10"
                                        << "1e300" << 5 << 600;
        QTest::newRow("negative") << "-7"
                                  << "-1" << 5 << 600;
        // The first is the largest unsigned 64-bit value. The second is larger still and comes as
        // a string, so the range must hold for text as well.
        QTest::newRow("beyond int64") << "18446744073709551615"
                                      << "\"99999999999999999999\"" << 5 << 600;
        // The fraction is cut off, not rounded, and a number inside a string is accepted.
        QTest::newRow("sane") << "7.9"
                              << "\"900\"" << 7 << 900;
    }
    void device_code_numbers_out_of_range() {
        QFETCH(QString, interval);
        QFETCH(QString, expires_in);
        QFETCH(int, read_interval);
        QFETCH(int, read_expires_in);
        // The row's text is pasted in without quotes, so the row itself decides the JSON type: 7.9
        // arrives as a number and "900", with its own quotes, as a string.
        server_.set(FaultServer::reply(
            200, R"({"device_code": "d", "user_code": "U", "verification_uri": "https://v.test",)"
                 R"( "interval": )" +
                     interval.toStdString() + R"(, "expires_in": )" + expires_in.toStdString() +
                     "}"));
        account::DeviceFlow flow;
        flow.start();
        QCOMPARE(flow.interval, read_interval);
        QCOMPARE(flow.expires_in, read_expires_in);
    }

    void device_code_answers_that_fail_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The reason reaches the message, including the limit of 64 levels.
        QTest::newRow("nested 100 000 levels")
            << QByteArray::fromStdString(FaultServer::deep_json(100000))
            << "Unexpected server response: JSON nested deeper than 64 levels";
    }
    void device_code_answers_that_fail() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        server_.set(FaultServer::reply(200, body.toStdString()));
        try {
            account::DeviceFlow().start();
            QFAIL("started");
        } catch (const account::DeviceFlowError& e) {
            QCOMPARE(q(e.what()), message);
        }
    }

    // The whole call is bounded by its 10 s time-out, not only each wait for data.
    void a_dripping_service_times_out() {
        server_.set(FaultServer::drip());
        QElapsedTimer timer;
        timer.start();
        try {
            account::DeviceFlow().start();
            QFAIL("started");
        } catch (const account::DeviceFlowError& e) {
            QVERIFY2(q(e.what()).contains("timed out"), e.what());
        }
        // The lower bound shows that the call ended by its time-out and not by an earlier failure.
        // The upper bound shows that arriving data did not keep extending it.
        QVERIFY2(timer.elapsed() >= 9500 && timer.elapsed() < 14000,
                 std::to_string(timer.elapsed()).c_str());
    }

    void account_answers_nested_too_deep() {
        QVERIFY(account::save_token("tok"));
        server_.set(FaultServer::reply(200, deep("user")));
        // An answer that can't be read is treated like no answer, so the token survives. init
        // emptied the cache, so there is no stored record for fetch_me to fall back on.
        QVERIFY(!account::fetch_me());
        QVERIFY(account::is_logged_in());
        server_.set(FaultServer::reply(200, deep("quota")));
        QVERIFY(!account::fetch_usage());
    }

    void cloud_upload_error_bodies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The empty body makes the test below send 50 << 20 bytes, or 50 MiB, instead of a normal
        // reply. The status column plays no part in this row.
        QTest::newRow("50 MB error page")
            << 500 << QByteArray()
            << "The server's answer is larger than 4096 KiB; stopped reading it";
        // In the raw string the \r\n are JSON escapes that turn into a line break only when
        // parsed. The message shows them as a single space.
        QTest::newRow("error text with line breaks")
            << 429 << QByteArray(R"({"error": "Limit\r\nreached", "quota": {"remaining": 0}})")
            << "Limit reached";
    }
    void cloud_upload_error_bodies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        if (body.isEmpty())
            server_.set(FaultServer::huge(50 << 20));
        else
            server_.set(FaultServer::reply(status, body.toStdString()));
        try {
            account::upload_to_glimbrel_cloud("png bytes");
            QFAIL("uploaded");
        } catch (const account::HttpError& e) {
            QCOMPARE(q(e.what()), message);
            // 4 << 20 is 4194304 bytes, the 4096 KiB named in the message. What was read before
            // stopping must fit in it, though the server offers far more.
            QVERIFY(e.response.body.size() <= 4 << 20);
        }
    }
};

QTEST_GUILESS_MAIN(TestServiceFaults)
#include "test_service_faults.moc"
