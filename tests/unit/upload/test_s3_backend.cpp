// S3 uploads against an S3 server on loopback that checks signatures (fixture "s3"). The
// objects are read back with the aws command-line client.
#include "upload/upload_backends.h"

#include "loopback_servers.h"
#include "raw_capture_server.h"
#include "test_profile.h"

#include <QRegularExpression>
#include <QTest>

#include <cstdlib>
#include <filesystem>

using namespace glimbrel::upload;
namespace fs = std::filesystem;

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The first line of each request a capture server received.
QStringList request_lines(const glimbrel::test::RawCaptureServer& server) {
    QStringList lines;
    for (const std::string& block : server.header_blocks())
        lines << q(block.substr(0, block.find("\r\n")));
    return lines;
}

std::string http_answer(int status, const std::string& reason, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: application/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

class TestS3Backend : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    nlohmann::json server_;
    std::string png_;

    ServerEntry entry() const {
        return {{"id", "s1"},
                {"name", "Test S3"},
                {"type", "s3"},
                {"endpoint_url", server_["endpoint_url"]},
                {"region", server_["region"]},
                {"bucket", server_["bucket"]},
                {"s3_key_id", server_["key_id"]},
                {"s3_key_secret", server_["key_secret"]},
                {"prefix", ""},
                {"url_prefix", "https://cdn.test/i/"}};
    }

    // The object's bytes and content type as the aws client reads them.
    std::pair<std::string, std::string> read_back(const std::string& key) {
        const fs::path out = glimbrel::test::scratch_dir("read-back") / "object";
        qputenv("AWS_ACCESS_KEY_ID", server_["key_id"].get<std::string>().c_str());
        qputenv("AWS_SECRET_ACCESS_KEY", server_["key_secret"].get<std::string>().c_str());
        qputenv("AWS_DEFAULT_REGION", server_["region"].get<std::string>().c_str());
        qputenv("AWS_CONFIG_FILE", "/dev/null");
        qputenv("AWS_SHARED_CREDENTIALS_FILE", "/dev/null");
        const auto run = glimbrel::test::run_program(
            "/usr/bin/aws", {"--endpoint-url", server_["endpoint_url"], "s3api", "get-object",
                             "--bucket", server_["bucket"], "--key", key, out.string()});
        if (run.exit_code != 0)
            return {"", "aws failed: " + run.errors};
        return {glimbrel::test::read_file(out),
                nlohmann::json::parse(run.output).value("ContentType", "")};
    }

  private slots:
    void initTestCase() {
        server_ = glimbrel::test::loopback_server("s3");
        png_ = glimbrel::test::sample_image("png");
    }

    void objects_are_stored_data() {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("key_folder");
        QTest::addColumn<QString>("content_type");
        QTest::newRow("png without prefix") << "png"
                                            << ""
                                            << ""
                                            << "image/png";
        QTest::newRow("jpg in a folder between slashes") << "jpg"
                                                         << "/shots/"
                                                         << "shots/"
                                                         << "image/jpeg";
        QTest::newRow("nested folder, characters to encode") << "png"
                                                             << "my shots/2024+q&a=1"
                                                             << "my shots/2024+q&a=1/"
                                                             << "image/png";
    }
    void objects_are_stored() {
        QFETCH(QString, ext);
        QFETCH(QString, prefix);
        QFETCH(QString, key_folder);
        QFETCH(QString, content_type);
        ServerEntry config = entry();
        config["prefix"] = prefix.toStdString();
        const std::string image = glimbrel::test::sample_image(ext.toStdString());

        const UploadResult result = upload(config, image, ext.toStdString());
        QVERIFY2(result.success, result.error.c_str());
        // The key prefix is not part of the link.
        const auto match =
            QRegularExpression("^https://cdn\\.test/i/(gl_[a-z0-9]{10}\\." + ext + ")$")
                .match(q(result.url));
        QVERIFY2(match.hasMatch(), result.url.c_str());
        const auto [bytes, type] = read_back((key_folder + match.captured(1)).toStdString());
        QCOMPARE(q(type), content_type);
        QVERIFY(bytes == image);
    }

    void refused_uploads_data() {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong secret")
            << R"({"s3_key_secret": "not-the-secret"})"
            << "S3 answered 403 SignatureDoesNotMatch: The request signature we calculated";
        QTest::newRow("unknown key id") << R"({"s3_key_id": "NOBODY"})"
                                        << "S3 answered 403 InvalidAccessKeyId";
        QTest::newRow("missing bucket") << R"({"bucket": "none-such"})"
                                        << "S3 answered 404 NoSuchBucket";
        QTest::newRow("endpoint that changes the URL")
            << "{\"endpoint_url\": \"http://127.0.0.1:1/x?y\"}"
            << "Invalid endpoint_url: http://127.0.0.1:1/x (an endpoint holds no query";
        QTest::newRow("nobody listening") << "{\"endpoint_url\": \"http://127.0.0.1:9\"}"
                                          << "Could not reach 127.0.0.1: connection refused";
        QTest::newRow("region that changes the signature") << R"({"region": "us-east-1:ec2"})"
                                                           << "Invalid region: us-east-1:ec2";
    }
    void refused_uploads() {
        QFETCH(QString, changes);
        QFETCH(QString, error);
        const UploadResult result =
            upload(glimbrel::test::with_changes(entry(), changes.toStdString()), png_);
        QVERIFY(!result.success);
        QVERIFY(result.url.empty());
        QVERIFY2(q(result.error).startsWith(error), result.error.c_str());
    }

    // A request that the server could not serve is tried twice more; a refusal is final.
    void retries_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("error");
        QTest::newRow("503") << 503 << 3 << "S3 answered 503 SlowDown: Reduce your request rate.";
        QTest::newRow("500") << 500 << 3 << "S3 answered 500 SlowDown: Reduce your request rate.";
        QTest::newRow("403") << 403 << 1 << "S3 answered 403 SlowDown: Reduce your request rate.";
    }
    void retries() {
        QFETCH(int, status);
        QFETCH(int, attempts);
        QFETCH(QString, error);
        glimbrel::test::RawCaptureServer canned(
            http_answer(status, "Busy",
                        "<Error><Code>SlowDown</Code><Message>Reduce your request "
                        "rate.</Message></Error>"));
        ServerEntry config = entry();
        config["endpoint_url"] = "http://127.0.0.1:" + std::to_string(canned.port());
        config["prefix"] = "a b";

        const UploadResult result = upload(config, png_);
        QCOMPARE(q(result.error), error);
        const QStringList lines = request_lines(canned);
        QCOMPARE(lines.size(), attempts);
        // HTTP/1.0: a signed upload has no 100-continue round trip to wait for.
        QVERIFY2(QRegularExpression("^PUT /glimbrel-test/a%20b/gl_[a-z0-9]{10}\\.png HTTP/1\\.0$")
                     .match(lines.first())
                     .hasMatch(),
                 qPrintable(lines.first()));
    }

    // Without an endpoint (or with an empty one, as the forms write it) the request goes
    // to the AWS endpoint of the region: seen here by a proxy on loopback, so nothing leaves
    // this machine.
    void empty_endpoint_means_the_regions_aws_endpoint_data() {
        QTest::addColumn<QString>("changes");
        QTest::newRow("empty") << R"({"endpoint_url": "", "region": "eu-west-2"})";
        QTest::newRow("absent") << R"({"endpoint_url": null, "region": "eu-west-2"})";
    }
    void empty_endpoint_means_the_regions_aws_endpoint() {
        QFETCH(QString, changes);
        glimbrel::test::RawCaptureServer proxy(http_answer(403, "Forbidden", ""));
        const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.port());
        qputenv("https_proxy", proxy_url.c_str());
        qputenv("no_proxy", "");
        const UploadResult result =
            upload(glimbrel::test::with_changes(entry(), changes.toStdString()), png_);
        qunsetenv("https_proxy");
        QVERIFY(!result.success);
        const QStringList lines = request_lines(proxy);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), "CONNECT s3.eu-west-2.amazonaws.com:443 HTTP/1.1");
    }
};

QTEST_GUILESS_MAIN(TestS3Backend)
#include "test_s3_backend.moc"
