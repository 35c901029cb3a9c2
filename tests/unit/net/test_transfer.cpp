/*
 * Sends real HTTP requests through net::perform to a local service and checks both ends: the
 * result handed to the caller, and what the service recorded as received. One service is started
 * for the whole class and reset before each test, so that scripted answers and recorded requests
 * do not leak from one test into the next. A result counts as ok once an answer has arrived,
 * whatever its status; a failure carries a kind and a message instead. The test of when libcurl is
 * loaded depends on running before any other request.
 */
#include "net/json_body.h"
#include "net/transfer.h"

#include "file_bytes.h"
#include "raw_capture_server.h"
#include "service_stand_in.h"
#include "test_profile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <thread>

using namespace glimbrel;
using glimbrel::test::RawCaptureServer;
using glimbrel::test::ServiceStandIn;

namespace {

// A JSON value as text: strings without quotes, everything else as JSON.
QString text(const nlohmann::json& value) {
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// Linux lists the files mapped into the process in /proc/self/maps, so a loaded libcurl shows up
// there by name. If the list cannot be opened the answer is false.
bool curl_mapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcurl");
}

} // namespace

class TestTransfer : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceStandIn> service;

    std::string url(const std::string& path) const { return service->base_url() + path; }

    // Uploads `bytes` through the custom endpoint and gives the public link.
    std::string upload_file(const std::string& bytes) {
        // The four values of a form part are field name, content, file name and content type. If
        // the answer is not JSON, value() throws, so a failed upload ends the calling test here.
        net::Request request("POST", url("/custom/upload"));
        request.form.push_back({"file", bytes, "shot.png", "image/png"});
        const auto result = net::perform(request);
        return net::parse_json(result).value.value()["url"].get<std::string>();
    }

  private slots:
    void initTestCase() { service = std::make_unique<ServiceStandIn>(); }
    // Also runs before each data row, so every row begins with no scripted answers and no recorded
    // requests.
    void init() { service->reset(); }

    // libcurl and the libraries it brings stay out of a process that has sent nothing yet;
    // it runs first, before any request here.
    void curl_loads_with_the_first_request() {
        // Has to stay the first test: once a request has loaded the library, this first check
        // could no longer hold.
        QVERIFY(!curl_mapped());
        const auto result = net::perform(net::Request("GET", url("/api/releases/latest")));
        QCOMPARE(result.status, 404L);
        QVERIFY(curl_mapped());
    }

    void json_round_trip() {
        net::Request request("POST", url("/api/auth/login"));
        net::set_json_body(request, {{"email", "user@example.com"}, {"password", "wrong"}});
        request.headers.emplace_back("Origin", "http://origin.test");
        const auto result = net::perform(request);
        // A 401 is still a complete answer, so ok() is true and the status has to be looked at
        // separately.
        QVERIFY(result.ok());
        QCOMPARE(result.status, 401L);
        QCOMPARE(result.reason, std::string("Unauthorized"));
        QVERIFY(net::is_json_answer(result));
        QCOMPARE(text(net::parse_json(result).value.value()["error"]),
                 QString("Invalid credentials"));

        const auto sent = service->requests("/api/auth/login").at(0);
        QCOMPARE(text(sent["headers"]["Content-Type"]), QString("application/json"));
        QCOMPARE(text(sent["headers"]["Origin"]), QString("http://origin.test"));
        // libcurl may announce a request body with "Expect: 100-continue" and wait for the
        // server's consent before sending it; the request must go out without that header.
        QVERIFY(!sent["headers"].contains("Expect"));
        QCOMPARE(text(nlohmann::json::parse(sent["body"].get<std::string>())["password"]),
                 QString("wrong"));
    }

    // A redirect on the same server is followed with the request as it was; one to another
    // origin (here another port) never carries the request's headers or body.
    void redirects_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<bool>("follow_bare");
        QTest::newRow("307 on the same server") << 307 << false << false;
        QTest::newRow("307 elsewhere refused") << 307 << true << false;
        QTest::newRow("302 elsewhere refused") << 302 << true << false;
        QTest::newRow("307 elsewhere followed bare") << 307 << true << true;
    }
    void redirects() {
        QFETCH(int, status);
        QFETCH(bool, elsewhere);
        QFETCH(bool, follow_bare);
        // Listens on the same host but on another port, which is enough to make it another origin.
        // It records the raw header blocks it receives.
        RawCaptureServer other(RawCaptureServer::json_answer("{\"ok\": true}"));
        const std::string target =
            elsewhere ? other.base_url() + "/landing?sig=s-1" : url("/custom/upload");
        // Only one answer is scripted, so the first request is redirected and a second one to the
        // same path gets the service's normal answer.
        service->script("/custom/upload",
                        nlohmann::json::array({{{"status", status}, {"location", target}}}));
        net::Request request("POST", url("/custom/upload"));
        request.headers.emplace_back("X-Api-Key", "key-5521");
        request.form.push_back({"file", "image-bytes-0042", "shot.png", "image/png"});
        if (follow_bare)
            request.cross_origin = net::Request::CrossOrigin::follow_bare;
        const auto result = net::perform(request);

        const auto blocks = other.header_blocks();
        if (!elsewhere) {
            QVERIFY(result.ok());
            const auto sent = service->requests("/custom/upload");
            // The redirected request and its repetition. The second must carry the key and the
            // whole file again: "image-bytes-0042" is 16 bytes long.
            QCOMPARE(sent.size(), std::size_t(2));
            QCOMPARE(text(sent[1]["headers"]["X-Api-Key"]), QString("key-5521"));
            QCOMPARE(text(sent[1]["files"][0]["size"]), QString("16"));
        } else if (!follow_bare) {
            QVERIFY(result.failure);
            // The message names the refused address without its query, so "?sig=s-1" does not
            // appear: a query can hold a signature that should not be shown or logged.
            QCOMPARE(QString::fromStdString(result.failure->message),
                     QString::fromStdString(
                         "The server redirected the request to another server (" +
                         other.base_url() + "/landing); not followed, so nothing was sent there"));
            // Not even a request without headers may reach the other server when the redirect is
            // refused.
            QCOMPARE(blocks.size(), std::size_t(0));
        } else {
            QVERIFY(result.ok());
            QCOMPARE(result.status, 200L);
            QCOMPARE(blocks.size(), std::size_t(1));
            // The POST has turned into a GET, although a 307 normally keeps the method. The query
            // stays, as the target may need it, but neither the key nor any header describing a
            // body may go along.
            QVERIFY2(QString::fromStdString(blocks[0]).startsWith("GET /landing?sig=s-1 "),
                     blocks[0].c_str());
            QVERIFY2(blocks[0].find("key-5521") == std::string::npos, blocks[0].c_str());
            QVERIFY2(blocks[0].find("Content-") == std::string::npos, blocks[0].c_str());
        }
    }

    void multipart_parts_keep_names_and_types() {
        net::Request request("POST", url("/custom/upload"));
        request.form.push_back({"image", std::string(3000, 'x'), "gl_a.jpg", "image/jpeg"});
        // With no file name and no type the part is an ordinary form field, and the service lists
        // it under "fields" instead of "files".
        request.form.push_back({"title", "Hello", "", ""});
        QVERIFY(net::perform(request).ok());
        const auto sent = service->requests("/custom/upload").at(0);
        QCOMPARE(text(sent["files"][0]["field"]), QString("image"));
        QCOMPARE(text(sent["files"][0]["filename"]), QString("gl_a.jpg"));
        QCOMPARE(text(sent["files"][0]["content_type"]), QString("image/jpeg"));
        QCOMPARE(text(sent["files"][0]["size"]), QString("3000"));
        QCOMPARE(text(sent["fields"]["title"]), QString("Hello"));
    }

    void post_without_body_sends_empty_body() {
        net::Request request("POST", url("/api/auth/device/code"));
        const auto result = net::perform(request);
        QCOMPARE(result.status, 200L);
        const auto sent = service->requests("/api/auth/device/code").at(0);
        QCOMPARE(text(sent["method"]), QString("POST"));
        // An explicit length of 0 tells the server that no body follows; some servers refuse a
        // POST that gives no length.
        QCOMPARE(text(sent["headers"]["Content-Length"]), QString("0"));
    }

    void download_streams_to_file() {
        // Several 64 KiB chunks and a tail.
        std::string bytes;
        // Running numbers make the content differ from place to place, so a lost, repeated or
        // swapped chunk would show. The loop stops at 307200 bytes or just over, which is four
        // chunks of 65536 and a tail.
        for (int i = 0; bytes.size() < 300 * 1024; ++i)
            bytes += std::to_string(i) + ",";
        const auto target = test::scratch_dir("download") / "copy.bin";
        net::Request request("GET", upload_file(bytes));
        request.download_to = target;
        const auto result = net::perform(request);
        QVERIFY(result.ok());
        QCOMPARE(result.status, 200L);
        // The bytes went to the file, so they must not be held in memory as well.
        QVERIFY(result.body.empty());
        QVERIFY(test::read_file(target) == bytes);
    }

    // The error text has to stay readable in the result, and must not end up on disk under the
    // name of the wanted file.
    void download_error_keeps_body_and_writes_no_file() {
        const auto target = test::scratch_dir("download-error") / "copy.bin";
        net::Request request("GET", url("/api/auth/me"));
        request.download_to = target;
        const auto result = net::perform(request);
        QCOMPARE(result.status, 401L);
        QVERIFY(result.body.find("Unauthorized") != std::string::npos);
        QVERIFY(!std::filesystem::exists(target));
    }

    void failures_are_told_apart_data() {
        QTest::addColumn<QString>("script"); // JSON answers for /api/auth/me; "closed" stops
        QTest::addColumn<int>("kind");
        QTest::newRow("refused") << "closed" << int(net::FailureKind::connection);
        QTest::newRow("dropped mid-answer")
            << R"([{"drop": true}])" << int(net::FailureKind::connection);
        QTest::newRow("no data in time")
            << R"([{"delay_ms": 2500}])" << int(net::FailureKind::timeout);
        QTest::newRow("malformed url") << "bad-url" << int(net::FailureKind::local);
    }
    void failures_are_told_apart() {
        QFETCH(QString, script);
        QFETCH(int, kind);
        net::Request request("GET", url("/api/auth/me"));
        // Much shorter than the 2500 ms the slow answer takes, so that row must run into this
        // limit.
        request.data_timeout = std::chrono::seconds(1);
        if (script == "closed")
            service->stop();
        else if (script == "bad-url")
            request.url = "http://[bad";
        else
            service->script("/api/auth/me", nlohmann::json::parse(script.toStdString()));
        QElapsedTimer timer;
        timer.start();
        const auto result = net::perform(request);
        // Started again before the first check, because a failed check leaves the function at once
        // and the tests that follow would find no service.
        if (script == "closed")
            service->start();
        QVERIFY(!result.ok());
        QCOMPARE(int(result.failure->kind), kind);
        QVERIFY(!result.failure->message.empty());
        // The limit lies below the scripted delay of 2500 ms: a request that waited for the late
        // answer would fail here even if it then reported the right kind.
        QVERIFY2(timer.elapsed() < 2400, "the wait for data is bounded by data_timeout");
    }

    void header_with_line_break_is_refused_before_sending() {
        net::Request request("GET", url("/api/auth/me"));
        // A line break ends a header, so this value would put a second header, X-Injected, into
        // the request. It must be refused as a local failure, with nothing received by the
        // service.
        request.headers.emplace_back("X-Test", "a\r\nX-Injected: 1");
        const auto result = net::perform(request);
        QVERIFY(!result.ok());
        QCOMPARE(result.failure->kind, net::FailureKind::local);
        QVERIFY(service->requests("/api/auth/me").empty());
    }

    void scripted_status_keeps_reason_and_headers() {
        service->script(
            "/custom/upload",
            R"([{"status": 413, "body": "<h1>too big</h1>", "content_type": "text/html"}])"_json);
        net::Request request("POST", url("/custom/upload"));
        request.form.push_back({"file", "x", "a.png", "image/png"});
        const auto result = net::perform(request);
        QVERIFY(result.ok());
        QCOMPARE(result.status, 413L);
        QCOMPARE(result.reason, std::string("Payload Too Large"));
        QCOMPARE(result.content_type(), std::string("text/html"));
        QVERIFY(!net::is_json_answer(result));
        // HTML gives no value instead of throwing, so a caller can tell an error page from a JSON
        // answer.
        QVERIFY(!net::parse_json(result).value);
        QVERIFY(!result.reply_lines.empty());
        // rfind with position 0 looks only at the start, so this asks whether the first reply line
        // is the status line.
        QVERIFY(result.reply_lines.front().rfind("HTTP/1.1 413", 0) == 0);
    }

    void parallel_calls_from_threads() {
        std::vector<std::thread> threads;
        // The threads only count their successes, because a QTest check inside the lambda would
        // leave the lambda and not the test.
        std::atomic<int> good = 0;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&] {
                const auto result = net::perform(net::Request("GET", url("/api/auth/me")));
                if (result.ok() && result.status == 401)
                    ++good;
            });
        // All threads must have ended before the count is read, and before the variables they
        // refer to go out of scope.
        for (auto& thread : threads)
            thread.join();
        QCOMPARE(good.load(), 8);
    }

    // What the user reads: the host that could not be reached and why; the library's own
    // text for every other failure. (A name lookup is not tried here: tests stay on
    // loopback; refusals and TLS are tried in the upload tests.)
    void user_message_names_the_host_data() {
        // The code is libcurl's own error number, and it decides the wording: the first three rows
        // failed before the host was usefully reached, so the message names it, without scheme,
        // port or path. Code 18 comes after a connection was made, so the library's text stands
        // alone.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::newRow("host not found") << 6 << "https://glimbrel.example.com/files/upload"
                                        << "Could not reach glimbrel.example.com: host not found";
        QTest::newRow("port and no path") << 7 << "http://127.0.0.1:8123"
                                          << "Could not reach 127.0.0.1: connection refused";
        QTest::newRow("certificate, the library's words")
            << 60 << "https://svc.test:8443/x"
            << "Could not reach svc.test: the library's text";
        QTest::newRow("reached, then lost") << 18 << "https://svc.test/x"
                                            << "the library's text";
    }
    void user_message_names_the_host() {
        QFETCH(int, code);
        QFETCH(QString, url);
        QFETCH(QString, message);
        const net::Failure failure{net::FailureKind::connection, "the library's text", code};
        QCOMPARE(QString::fromStdString(net::user_message(failure, url.toStdString())), message);
    }
};

QTEST_GUILESS_MAIN(TestTransfer)
#include "test_transfer.moc"
