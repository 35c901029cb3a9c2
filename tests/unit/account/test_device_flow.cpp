/*
 * Takes the device sign-in from requesting a code to polling for a token, without any real
 * waiting. FakeTime gives the flow its clock, sleep and browser opener, and the sleeps it records
 * show which interval the flow used after each answer. A test scripts the endpoints it cares
 * about, calls start to fill in the flow's fields, and then poll, which relies on them. Failures
 * arrive as DeviceFlowError, whose kind separates denied, timed out and failed.
 */
#include "account/device_flow.h"

#include "service_session.h"

#include <QTest>

using namespace glimbrel;
using account::DeviceFlow;
using account::DeviceFlowError;

namespace {

// Time that only moves when the flow sleeps.
struct FakeTime {
    DeviceFlow::Clock::time_point now{};
    std::vector<int> sleeps;
    std::vector<std::string> opened;

    // The lambdas keep a pointer to this object, so it must stay in place and outlive the flow.
    // The tests declare it before the flow for that reason.
    DeviceFlow::Environment environment() {
        return {[this] { return now; },
                [this](std::chrono::seconds s) {
                    // Noting the length and moving the clock together lets a 20 second poll run to
                    // its deadline at once, with each wait still visible afterwards.
                    sleeps.push_back(static_cast<int>(s.count()));
                    now += s;
                },
                [this](const std::string& url) {
                    opened.push_back(url);
                    return true;
                }};
    }
};

// An error answer of the token endpoint.
nlohmann::json error_answer(const std::string& error) {
    return json_answer(400, {{"error", error}});
}

// The answer that ends polling with success.
const nlohmann::json TOKEN_ANSWER =
    json_answer(200, {{"access_token", "tok_device"}, {"user", {{"id", 7}}}});

} // namespace

class TestDeviceFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceSession> session;

    // Scripts a single 200 answer for the code request. The inner pairs form one object with
    // status and body, the outer braces put it in a list, and the body is passed as dumped text.
    void script_code(const nlohmann::json& body) {
        session->service.script("/api/auth/device/code",
                                nlohmann::json::array({{{"status", 200}, {"body", body.dump()}}}));
    }

  private slots:
    void initTestCase() { session = std::make_unique<ServiceSession>(); }
    void init() { session->service.reset(); }

    void start_fills_the_fields_and_opens_the_full_link() {
        FakeTime time;
        DeviceFlow flow(time.environment());
        const auto raw = flow.start();
        QCOMPARE(QString::fromStdString(flow.user_code), QString("WDJB-MJHT"));
        // start returns the raw answer as well as filling the fields, and the two must agree.
        QCOMPARE(text(raw["device_code"]), QString::fromStdString(flow.device_code));
        QCOMPARE(flow.interval, 5);
        QCOMPARE(flow.expires_in, 600);
        QVERIFY(flow.open_browser());
        QCOMPARE(time.opened, std::vector<std::string>{flow.verification_uri_complete});
        QVERIFY(flow.verification_uri_complete.find("code=WDJB-MJHT") != std::string::npos);
        QVERIFY(session->sent("/api/auth/device/code").at(0)["body"].get<std::string>().empty());
    }

    void start_defaults() {
        // The interval is a string and is still read as 7. The complete link and the lifetime are
        // left out, so the plain link and 600 seconds take their place.
        script_code({{"device_code", "d"},
                     {"user_code", "U"},
                     {"verification_uri", "http://x.test/device"},
                     {"interval", "7"}});
        FakeTime time;
        DeviceFlow flow(time.environment());
        flow.start();
        QCOMPARE(QString::fromStdString(flow.verification_uri_complete),
                 QString("http://x.test/device"));
        QCOMPARE(flow.interval, 7);
        QCOMPARE(flow.expires_in, 600);
    }

    void start_failures_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("error status") << scripted(json_answer(500, nlohmann::json::object()));
        // A 200 status is not enough: without a code to show the user, start has to fail.
        QTest::newRow("no user code")
            << scripted(json_answer(200, {{"device_code", "d"}, {"verification_uri", "u"}}));
        QTest::newRow("not JSON") << scripted(text_answer(200, "<html>", "text/html"));
        QTest::newRow("dropped") << scripted(dropped_answer());
    }
    void start_failures() {
        QFETCH(QString, answer);
        session->service.script("/api/auth/device/code",
                                nlohmann::json::parse(answer.toStdString()));
        FakeTime time;
        DeviceFlow flow(time.environment());
        try {
            flow.start();
            QFAIL("start should fail");
        } catch (const DeviceFlowError& e) {
            QCOMPARE(e.kind, DeviceFlowError::Kind::failed);
        }
    }

    void interval_floor_and_slow_down() {
        script_code({{"device_code", "dev_floor"},
                     {"user_code", "U"},
                     {"verification_uri", "http://x.test/device"},
                     {"interval", 1}});
        // Four refusals and then the token, so poll makes five attempts with four sleeps between
        // them.
        session->service.script("/api/auth/device/token",
                                {error_answer("authorization_pending"),
                                 error_answer("authorization_pending"), error_answer("slow_down"),
                                 error_answer("slow_down"), TOKEN_ANSWER});
        FakeTime time;
        DeviceFlow flow(time.environment());
        flow.start();
        const auto answer = flow.poll();
        QCOMPARE(text(answer["access_token"]), QString("tok_device"));
        // The interval of 1 is raised to 3, which both pending answers keep. Each slow_down then
        // adds 2 before the next sleep, giving 5 and 7. There is no sleep before the first
        // attempt.
        QCOMPARE(time.sleeps, (std::vector<int>{3, 3, 5, 7}));
        const auto sent = session->sent("/api/auth/device/token");
        QCOMPARE(sent.size(), size_t(5));
        QCOMPARE(QString::fromStdString(sent[0]["body"].get<std::string>()),
                 QString::fromStdString(nlohmann::json{{"device_code", "dev_floor"}}.dump()));
    }

    void outcomes_data() {
        QTest::addColumn<QString>("answers"); // for the token endpoint, then pending forever
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sleeps");
        const auto denied = error_answer("access_denied");
        QTest::newRow("denied") << scripted(denied) << int(DeviceFlowError::Kind::denied)
                                << "Device authorization was denied"
                                << "";
        QTest::newRow("expired") << scripted(error_answer("expired_token"))
                                 << int(DeviceFlowError::Kind::timed_out)
                                 << "Device code expired. Please try again."
                                 << "";
        // timeout 20 s: attempts at 0, 5, 10, 15 s.
        QTest::newRow("deadline") << scripted() << int(DeviceFlowError::Kind::timed_out)
                                  << "Device authorization timed out"
                                  << "5,5,5,5";
        // The first answer raises the interval from 5 to 7 and the pending ones after it keep it
        // there. Attempts fall at 0, 7 and 14 s, and the third sleep ends at 21 s, past the 20 s
        // limit.
        QTest::newRow("unknown error grows the interval")
            << scripted(error_answer("odd")) << int(DeviceFlowError::Kind::timed_out)
            << "Device authorization timed out"
            << "7,7,7";
        // The same text as in the denied row, but not sent as JSON. Its error is therefore not
        // read, and the answer counts as an unknown error that adds 2 to the interval.
        QTest::newRow("error ignored unless the answer is JSON")
            << scripted(text_answer(400, denied["body"].get<std::string>()))
            << int(DeviceFlowError::Kind::timed_out) << "Device authorization timed out"
            << "7,7,7";
        // A lost connection and an unreadable 200 use up the attempts at 0 and 5 s. Neither ends
        // the poll nor changes the interval.
        QTest::newRow("network trouble is retried")
            << scripted(dropped_answer(), text_answer(200, "not json"))
            << int(DeviceFlowError::Kind::timed_out) << "Device authorization timed out"
            << "5,5,5,5";
    }
    void outcomes() {
        QFETCH(QString, answers);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, sleeps);
        session->service.script("/api/auth/device/token",
                                nlohmann::json::parse(answers.toStdString()));
        FakeTime time;
        DeviceFlow flow(time.environment());
        // The code endpoint is not scripted here, so the flow starts from the service's usual
        // interval of 5, on which the expected sleeps are based.
        flow.start();
        try {
            // The 20 second limit is shorter than the code's 600 second lifetime, so it is the one
            // that ends the poll.
            flow.poll(20);
            QFAIL("poll should fail");
        } catch (const DeviceFlowError& e) {
            QCOMPARE(int(e.kind), kind);
            QCOMPARE(QString(e.what()), message);
        }
        QStringList got;
        for (int s : time.sleeps)
            got << QString::number(s);
        // An empty list joins to an empty string, which is what rows that end on the first answer
        // expect.
        QCOMPARE(got.join(','), sleeps);
    }

    void cancel_ends_before_the_next_attempt() {
        FakeTime time;
        DeviceFlow flow(time.environment());
        flow.start();
        int asked = 0;
        try {
            // The callback is asked before each attempt. It gives false at 1 and 2, so two
            // requests go out, and true at 3, before a third can be sent.
            flow.poll(std::nullopt, [&] { return ++asked > 2; });
            QFAIL("poll should end");
        } catch (const DeviceFlowError& e) {
            // A cancel shares its kind with a real time-out, so only the message tells them apart.
            QCOMPARE(e.kind, DeviceFlowError::Kind::timed_out);
            QCOMPARE(QString(e.what()), QString("canceled"));
        }
        QCOMPARE(session->sent("/api/auth/device/token").size(), size_t(2));
    }
};

QTEST_GUILESS_MAIN(TestDeviceFlow)
#include "test_device_flow.moc"
