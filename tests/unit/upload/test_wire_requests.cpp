// What goes out on the wire, byte for byte, to a bare server that normalises nothing: no
// header the program did not mean to send, none sent empty.
#include "upload/upload_backends.h"

#include "account/auth_client.h"
#include "account/device_flow.h"
#include "account/token_store.h"
#include "core/settings.h"

#include "loopback_servers.h"
#include "raw_capture_server.h"
#include "test_profile.h"

#include <QRegularExpression>
#include <QTest>

#include <cstdlib>

using glimbrel::test::RawCaptureServer;

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The header lines named `name` (any case) in a header block, whatever their value.
QStringList lines_named(const std::string& block, const QString& name) {
    QStringList found;
    for (const QString& line : q(block).split("\r\n"))
        if (line.section(':', 0, 0).compare(name, Qt::CaseInsensitive) == 0)
            found << line;
    return found;
}

} // namespace

class TestWireRequests : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    // The service address is read once per process: every service call lands here.
    RawCaptureServer service_{RawCaptureServer::json_answer("<html></html>", "text/html")};

  private slots:
    void initTestCase() { qputenv("GLIMBREL_API_BASE", service_.base_url().c_str()); }

    // Asking for a device code and signing out post nothing, so they name no body type.
    void bodyless_posts_carry_no_content_type() {
        glimbrel::account::DeviceFlow flow;
        QVERIFY_THROWS_EXCEPTION(glimbrel::account::DeviceFlowError, flow.start());
        QVERIFY(glimbrel::account::save_token("token-1"));
        glimbrel::account::logout();

        const auto blocks = service_.header_blocks();
        QCOMPARE(blocks.size(), std::size_t(2));
        QVERIFY2(q(blocks[0]).startsWith("POST /api/auth/device/code "), blocks[0].c_str());
        QVERIFY2(q(blocks[1]).startsWith("POST /api/auth/logout "), blocks[1].c_str());
        for (const std::string& block : blocks) {
            QCOMPARE(lines_named(block, "Content-Type"), QStringList());
            QCOMPARE(lines_named(block, "Content-Length"), QStringList{"Content-Length: 0"});
        }
        QCOMPARE(lines_named(blocks[1], "Authorization"),
                 QStringList{"Authorization: Bearer token-1"});
    }

    // Signed out, in a build without an upload key: the cloud call and the entry's own
    // POST after it (the answer was no JSON) carry no key header, not even an empty one.
    void builtin_entry_without_a_key_sends_no_key_header() {
        const std::size_t before = service_.header_blocks().size();
        glimbrel::upload::upload(glimbrel::settings::builtin_server_entry(),
                                 glimbrel::test::sample_image(), "png", std::nullopt);
        const auto blocks = service_.header_blocks();
        QCOMPARE(blocks.size(), before + 2);
        for (std::size_t i = before; i < blocks.size(); ++i) {
            QVERIFY2(q(blocks[i]).startsWith("POST /files/upload "), blocks[i].c_str());
            QCOMPARE(lines_named(blocks[i], "X-Upload-Key"), QStringList());
            QCOMPARE(lines_named(blocks[i], "Expect"), QStringList());
        }
    }

    // An S3 PUT does not wait for a "100 Continue" that some endpoints never send.
    void s3_put_sends_no_expect() {
        RawCaptureServer s3("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        const glimbrel::upload::ServerEntry entry = {{"id", "s1"},
                                                     {"name", "Raw S3"},
                                                     {"type", "s3"},
                                                     {"endpoint_url", s3.base_url()},
                                                     {"region", "eu-west-1"},
                                                     {"bucket", "shots"},
                                                     {"s3_key_id", "KEY"},
                                                     {"s3_key_secret", "SECRET"},
                                                     {"prefix", ""},
                                                     {"url_prefix", "https://cdn.test/i/"}};
        const auto result =
            glimbrel::upload::upload(entry, glimbrel::test::sample_image(), "png", std::nullopt);
        QVERIFY2(result.success, result.error.c_str());
        const auto blocks = s3.header_blocks();
        QCOMPARE(blocks.size(), std::size_t(1));
        QVERIFY2(q(blocks[0]).startsWith("PUT /shots/"), blocks[0].c_str());
        QCOMPARE(lines_named(blocks[0], "Expect"), QStringList());
        QCOMPARE(lines_named(blocks[0], "Authorization").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWireRequests)
#include "test_wire_requests.moc"
