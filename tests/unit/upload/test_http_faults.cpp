// HTTP uploads, custom and built-in, against a hostile server: every answer that is no
// usable link ends as a failed upload with a clear text, and no text shows a secret.
#include "upload/upload_backends.h"

#include "core/settings.h"

#include "fault_server.h"
#include "test_profile.h"

#include <QTest>

#include <cstdlib>

using namespace glimbrel::upload;
using glimbrel::test::FaultServer;

Q_DECLARE_METATYPE(FaultServer::Behaviour)

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

FaultServer::Behaviour link_answer(const std::string& link) {
    return FaultServer::reply(200, nlohmann::json{{"url", link}}.dump());
}

} // namespace

class TestHttpFaults : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    FaultServer server_;

    ServerEntry custom_entry() const {
        return {{"id", "h1"},
                {"type", "http"},
                {"upload_url", server_.base_url() + "/upload?api_key=SECRET"},
                {"response_url_key", "url"}};
    }

    void add_rows() {
        QTest::addColumn<FaultServer::Behaviour>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("url value nested 100 000 levels")
            << FaultServer::reply(200, FaultServer::deep_json(100000, "{\"url\": ", "}"))
            << "nested deeper than 64 levels";
        QTest::newRow("whole answer nested 100 000 levels")
            << FaultServer::reply(200, FaultServer::deep_json(100000))
            << "nested deeper than 64 levels";
        QTest::newRow("javascript: link") << link_answer("javascript:alert(1)")
                                          << "no usable link (not an http or https address)";
        QTest::newRow("file link")
            << link_answer("file:///etc/passwd") << "no usable link (not an http or https address)";
        QTest::newRow("100 KB link") << link_answer("https://x.test/" + std::string(100000, 'a'))
                                     << "no usable link (longer than 2048 characters)";
        QTest::newRow("line break")
            << link_answer("https://x.test/a\nb") << "no usable link (holds control";
        QTest::newRow("right-to-left override")
            << link_answer("https://x.test/\u202Egnp.exe") << "no usable link (holds control";
        QTest::newRow("64 MiB answer") << FaultServer::huge(64 << 20) << "larger than 4096 KiB";
        QTest::newRow("reset mid-body") << FaultServer::reset() << "";
    }

  private slots:
    void initTestCase() {
        // The service address is read once per process, so it is set before any call.
        qputenv("GLIMBREL_API_BASE", server_.base_url().c_str());
    }

    void custom_upload_refuses_data() { add_rows(); }
    void custom_upload_refuses() {
        QFETCH(FaultServer::Behaviour, answer);
        QFETCH(QString, error);
        server_.set(answer);
        const UploadResult result = upload(custom_entry(), "png bytes", "png");
        QVERIFY(!result.success);
        QVERIFY(result.url.empty());
        QVERIFY2(!result.error.empty() && q(result.error).contains(error), result.error.c_str());
        QVERIFY(result.error.size() < 300);
        QVERIFY(result.error.find('\n') == std::string::npos);
    }

    // The built-in cloud: through the service client, then (for answers without a usable
    // body) the entry's own POST to the same server.
    void builtin_upload_refuses_data() { add_rows(); }
    void builtin_upload_refuses() {
        QFETCH(FaultServer::Behaviour, answer);
        QFETCH(QString, error);
        server_.set(answer);
        const UploadResult result =
            upload(glimbrel::settings::builtin_server_entry(), "png bytes", "png");
        QVERIFY(!result.success);
        QVERIFY(result.url.empty());
        QVERIFY2(!result.error.empty() && q(result.error).contains(error), result.error.c_str());
    }

    void error_texts_keep_secrets_out() {
        server_.set(FaultServer::reply(401, "{}"));
        ServerEntry entry = custom_entry();
        entry["upload_url"] = "http://user:PASSWORD@127.0.0.1:" + std::to_string(server_.port()) +
                              "/upload?api_key=SECRET#frag";
        const UploadResult result = upload(entry, "png bytes", "png");
        QCOMPARE(q(result.error),
                 q("HTTP 401 Unauthorized for url: " + server_.base_url() + "/upload"));
    }

    void an_error_page_shows_as_a_short_clean_excerpt() {
        std::string page = "<html>\r\n<title>Down</title>\x1b[2J\u202E";
        page += std::string(50 << 10, 'x') + "</html>";
        server_.set(FaultServer::reply(500, page, "text/html"));
        const UploadResult result =
            upload(glimbrel::settings::builtin_server_entry(), "png bytes", "png");
        QVERIFY(!result.success);
        QVERIFY2(q(result.error).startsWith("<html> <title>Down</title> [2J xxx"),
                 result.error.c_str());
        QVERIFY(q(result.error).size() <= 203);
    }
};

QTEST_GUILESS_MAIN(TestHttpFaults)
#include "test_http_faults.moc"
