// HTTP uploads: a custom upload API and the built-in cloud entry, both against the stand-in
// for the maker's web service on loopback.
#include "upload/upload_backends.h"

#include "core/build_info.h"
#include "core/settings.h"

#include "loopback_servers.h"
#include "raw_capture_server.h"
#include "service_stand_in.h"
#include "test_profile.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <cstdlib>
#include <memory>

using namespace glimbrel::upload;
using glimbrel::test::with_changes;

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// One answer for the stand-in to give, as the text of a table cell.
QString scripted(int status, const std::string& body,
                 const std::string& content_type = "application/json") {
    return q(
        nlohmann::json{{"status", status}, {"body", body}, {"content_type", content_type}}.dump());
}

const std::string INSTALL_ID = "5f0c6a3e-8a53-4b8e-9d0a-2c1f7b6e4d21";

} // namespace

class TestHttpBackend : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    std::unique_ptr<glimbrel::test::ServiceStandIn> service_;
    // Another server, where a redirect may point.
    glimbrel::test::RawCaptureServer other_{glimbrel::test::RawCaptureServer::json_answer("{}")};
    std::string image_;

    std::string base() const { return service_->base_url(); }

    // Sets both a response key and a URL prefix, so that a test can tell from the link which of
    // the two it was made from.
    ServerEntry custom_entry() const {
        return {{"id", "h1"},
                {"name", "Custom API"},
                {"type", "http"},
                {"upload_url", base() + "/custom/upload"},
                {"field_name", "file"},
                {"headers", nlohmann::ordered_json::object()},
                {"response_url_key", "url"},
                {"url_prefix", "https://img.test/u"}};
    }

    QRegularExpression stored_file_link() const {
        return QRegularExpression("^" + QRegularExpression::escape(q(base())) +
                                  "/files/f[0-9]+\\.png$");
    }

  private slots:
    void initTestCase() {
        service_ = std::make_unique<glimbrel::test::ServiceStandIn>();
        // The service address is read once per process, so it is set before any call.
        qputenv("GLIMBREL_API_BASE", base().c_str());
        image_ = glimbrel::test::sample_image();
    }

    // Qt Test calls this before each data row, not just once per test function, so the request
    // counts below hold for one row.
    void init() { service_->reset(); }

    // answer: a scripted answer for the upload endpoint, or empty for its own answer.
    void links_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("changes");
        // "STORED" and "PREFIX" stand for links known only after the upload; other text is the
        // exact link. An empty cell expects a successful upload that has no link.
        QTest::addColumn<QString>("link");
        QTest::newRow("link under the JSON key, prefix unused") << ""
                                                                << "{}"
                                                                << "STORED";
        QTest::newRow("200 text/html") << scripted(200, "<html>ok</html>", "text/html") << "{}"
                                       << "";
        // The link is read from JSON answers only, whatever the body looks like.
        QTest::newRow("200 text/html holding JSON with the key")
            << scripted(200, "{\"url\": \"https://x.test/a\"}", "text/html") << "{}"
            << "";
        QTest::newRow("JSON without the key")
            << scripted(201, "{\"link\": \"https://x.test/a\"}") << "{}"
            << "";
        QTest::newRow("JSON that is not an object")
            << scripted(200, "[\"https://x.test/a\"]") << "{}"
            << "";
        // The body is cut off after the key. The upload still counts as a success, since the
        // status was 200; only the link is lost.
        QTest::newRow("JSON that does not parse") << scripted(200, "{\"url\": ") << "{}"
                                                  << "";
        // With an empty key the "url" in the answer is ignored, although it is valid JSON, and the
        // link is the prefix followed by the file name that was sent.
        QTest::newRow("no key: link from the prefix")
            << scripted(200, "{\"url\": \"https://x.test/a\"}")
            << "{\"response_url_key\": \"\", \"url_prefix\": \"https://img.test/u/\"}"
            << "PREFIX";
    }
    void links() {
        QFETCH(QString, answer);
        QFETCH(QString, changes);
        QFETCH(QString, link);
        if (!answer.isEmpty())
            service_->script("/custom/upload",
                             nlohmann::json::array({nlohmann::json::parse(answer.toStdString())}));

        // A change of "{}" leaves the entry as custom_entry() built it.
        const UploadResult result =
            upload(with_changes(custom_entry(), changes.toStdString()), image_, "png", INSTALL_ID);
        // Holds for every row: an answer without a readable link is not a failed upload.
        QVERIFY2(result.success, result.error.c_str());
        QVERIFY(result.error.empty());
        const auto sent = service_->requests("/custom/upload");
        QCOMPARE(sent.size(), std::size_t(1));
        if (link == "STORED")
            QVERIFY2(stored_file_link().match(q(result.url)).hasMatch(), result.url.c_str());
        else if (link == "PREFIX")
            QCOMPARE(q(result.url),
                     q("https://img.test/u/" + sent[0]["files"][0]["filename"].get<std::string>()));
        else
            QCOMPARE(q(result.url), link);
    }

    void request_carries_the_entry_data() {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("content_type");
        // The nulls take both keys out of the entry, so this row shows what is sent when the entry
        // doesn't name them.
        QTest::newRow("defaults") << R"({"field_name": null, "headers": null})"
                                  << "png"
                                  << "file"
                                  << "image/png";
        QTest::newRow("own field and headers")
            << R"({"field_name": "image", "headers": {"Authorization": "Bearer abc", "X-Extra": "1", "X-Empty": ""}})"
            << "jpg"
            << "image"
            << "image/jpeg";
    }
    void request_carries_the_entry() {
        QFETCH(QString, changes);
        QFETCH(QString, ext);
        QFETCH(QString, field);
        QFETCH(QString, content_type);
        const ServerEntry config = with_changes(custom_entry(), changes.toStdString());
        // Encoded anew for each row, so the bytes match the extension: the "jpg" row sends a real
        // JPEG.
        const std::string image = glimbrel::test::sample_image(ext.toStdString());
        QVERIFY(upload(config, image, ext.toStdString(), INSTALL_ID).success);

        const auto sent = service_->requests("/custom/upload");
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(q(sent[0]["method"]), "POST");
        QCOMPARE(sent[0]["files"].size(), std::size_t(1));
        // The image is the only part of the form; no plain field goes with it.
        QCOMPARE(sent[0]["fields"].size(), std::size_t(0));
        const auto& part = sent[0]["files"][0];
        QCOMPARE(q(part["field"]), field);
        QVERIFY(QRegularExpression("^gl_[a-z0-9]{10}\\." + ext + "$")
                    .match(q(part["filename"]))
                    .hasMatch());
        QCOMPARE(q(part["content_type"]), content_type);
        QCOMPARE(part["size"].get<std::size_t>(), image.size());
        const auto& headers = sent[0]["headers"];
        // The "defaults" row has no headers key at all. The empty object then makes the loop below
        // run zero times.
        const auto own_headers = config.value("headers", nlohmann::ordered_json::object());
        for (const auto& [name, value] : own_headers.items()) {
            // Must come before the lookup in the next line: indexing a const JSON object with an
            // absent key is undefined, and a failed QVERIFY2 leaves the test here.
            QVERIFY2(headers.contains(name), name.c_str()); // an empty one as well
            QCOMPARE(q(headers[name]), q(value.get<std::string>()));
        }
        // The install id goes only to the built-in cloud.
        QVERIFY(!headers.contains("X-Install-ID"));
    }

    void refused_uploads_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("error");
        // The server's own words come along.
        QTest::newRow("413") << scripted(413, R"({"error": "too big"})") << "{}"
                             << "HTTP 413 Payload Too Large for url: BASE/custom/upload; the "
                                "server said: too big";
        QTest::newRow("500 without a body")
            << scripted(500, "", "") << "{}"
            << "HTTP 500 Internal Server Error for url: BASE/custom/upload";
        // Where the server was never reached, the message names it.
        QTest::newRow("nothing listens") << ""
                                         << "{\"upload_url\": \"http://127.0.0.1:1/upload\"}"
                                         << "Could not reach 127.0.0.1: connection refused";
        QTest::newRow("TLS to a plain server")
            << ""
            << "{\"upload_url\": \"https://BASE_HOST/custom/upload\"}"
            << "Could not reach 127.0.0.1: secure connection failed";
        QTest::newRow("connection dropped") << R"({"drop": true})"
                                            << "{}"
                                            << "transfer closed with 64 bytes remaining to read";
        QTest::newRow("user name and password in the address")
            << ""
            << "{\"upload_url\": \"http://alice:pw-7781@127.0.0.1:1/upload?key=k-1\"}"
            << "Could not reach 127.0.0.1: connection refused";
        // The entry's headers and the image never go to the other server.
        QTest::newRow("redirected to another server")
            << R"({"status": 307, "location": "OTHER/landing"})"
            << R"({"headers": {"X-Api-Key": "key-5521"}})"
            << "The server redirected the request to another server (OTHER/landing); not "
               "followed, so nothing was sent there";
    }
    void refused_uploads() {
        QFETCH(QString, answer);
        QFETCH(QString, changes);
        QFETCH(QString, error);
        changes.replace("BASE_HOST", q(base()).section("://", 1));
        answer.replace("OTHER", q(other_.base_url()));
        if (!answer.isEmpty())
            service_->script("/custom/upload",
                             nlohmann::json::array({nlohmann::json::parse(answer.toStdString())}));
        const UploadResult result =
            upload(with_changes(custom_entry(), changes.toStdString()), image_);
        QVERIFY(!result.success);
        QVERIFY(result.url.empty());
        QCOMPARE(q(result.error),
                 error.replace("BASE", q(base())).replace("OTHER", q(other_.base_url())));
        QCOMPARE(other_.header_blocks().size(), std::size_t(0));
    }

    void builtin_entry_uploads_through_the_service() {
        const UploadResult result =
            upload(glimbrel::settings::builtin_server_entry(), image_, "png", INSTALL_ID);
        QVERIFY2(result.success, result.error.c_str());
        QVERIFY2(stored_file_link().match(q(result.url)).hasMatch(), result.url.c_str());
        // The default of -1 makes a missing "remaining" fail the comparison instead of throwing.
        QCOMPARE(result.quota.value("remaining", -1), 99);
        QCOMPARE(q(result.tier.value_or("")), "anonymous");
        QVERIFY(!result.cta);
        const auto sent = service_->requests("/files/upload");
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(q(sent[0]["headers"].value("X-Install-ID", "")), q(INSTALL_ID));
        // The service call sends a fixed file name, whereas the entry's own POST sends a random
        // "gl_" one. This tells the two paths apart.
        QCOMPARE(q(sent[0]["files"][0]["filename"]), "glimbrel.png");
    }

    // The service answered with an error and a body: that is the outcome, with no second
    // request.
    void builtin_entry_reports_the_service_error_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("quota");
        QTest::addColumn<QString>("cta");
        // The three parts of the JSON body each end up in a field of their own in the result:
        // error, quota and cta.
        QTest::newRow("429 with error, quota and cta")
            << scripted(
                   429,
                   R"({"error": "Monthly upload limit reached", "quota": {"limit": 10, "remaining": 0}, "cta": "signup"})")
            << "Monthly upload limit reached"
            << R"({"limit": 10, "remaining": 0})"
            << "signup";
        // A body that isn't JSON is itself the error message, and the quota stays an empty object.
        QTest::newRow("500 with text") << scripted(500, "overloaded", "text/plain") << "overloaded"
                                       << "{}"
                                       << "";
        // With no body to quote, the message is made from the status alone, without the URL that a
        // custom entry's message carries.
        QTest::newRow("502 with an empty body") << scripted(502, "") << "HTTP 502"
                                                << "{}"
                                                << "";
    }
    void builtin_entry_reports_the_service_error() {
        QFETCH(QString, answer);
        QFETCH(QString, error);
        QFETCH(QString, quota);
        QFETCH(QString, cta);
        service_->script("/files/upload",
                         nlohmann::json::array({nlohmann::json::parse(answer.toStdString())}));
        const UploadResult result =
            upload(glimbrel::settings::builtin_server_entry(), image_, "png", INSTALL_ID);
        QVERIFY(!result.success);
        QCOMPARE(q(result.error), error);
        // Parsing and dumping the cell evens out its spacing, so {"limit": 10} compares equal to
        // {"limit":10}.
        QCOMPARE(q(result.quota.dump()), q(nlohmann::json::parse(quota.toStdString()).dump()));
        // An absent cta and an empty one look the same here; the rows without a cta leave the cell
        // empty.
        QCOMPARE(q(result.cta.value_or("")), cta);
        // Shows that the fallback POST did not run: it goes to this same path and would make the
        // count two.
        QCOMPARE(service_->requests("/files/upload").size(), std::size_t(1));
    }

    // No usable answer from the service: the entry's own POST follows.
    void builtin_entry_falls_back_without_an_answer_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("connection dropped") << R"({"drop": true})";
        QTest::newRow("200 that is not JSON") << scripted(200, "<html></html>", "text/html");
    }
    void builtin_entry_falls_back_without_an_answer() {
        QFETCH(QString, answer);
        service_->script("/files/upload",
                         nlohmann::json::array({nlohmann::json::parse(answer.toStdString())}));
        const UploadResult result =
            upload(glimbrel::settings::builtin_server_entry(), image_, "png", INSTALL_ID);
        QVERIFY2(result.success, result.error.c_str());
        QVERIFY2(stored_file_link().match(q(result.url)).hasMatch(), result.url.c_str());
        // Quota and tier come with a usable service answer only; a result from the fallback has
        // neither.
        QCOMPARE(q(result.quota.dump()), "{}");
        QVERIFY(!result.tier);
        const auto sent = service_->requests("/files/upload");
        // Both attempts go to the same path: first the service call, then the entry's own POST,
        // which the checks below look at.
        QCOMPARE(sent.size(), std::size_t(2));
        const auto& fallback = sent[1];
        QCOMPARE(q(fallback["headers"].value("X-Install-ID", "")), q(INSTALL_ID));
        // The entry's own headers: the upload key where the build has one (test_wire_requests
        // sees that a build without one sends none, not even an empty one).
        if (*glimbrel::upload_key())
            QCOMPARE(q(fallback["headers"].value("X-Upload-Key", "")), q(glimbrel::upload_key()));
        else
            QVERIFY(!fallback["headers"].contains("X-Upload-Key"));
        QCOMPARE(q(fallback["files"][0]["field"]), "file");
        QVERIFY(QRegularExpression("^gl_[a-z0-9]{10}\\.png$")
                    .match(q(fallback["files"][0]["filename"]))
                    .hasMatch());
        QCOMPARE(fallback["fields"].size(), std::size_t(0));
    }

    void builtin_entry_with_the_network_down() {
        service_->stop();
        const UploadResult result =
            upload(glimbrel::settings::builtin_server_entry(), image_, "png", INSTALL_ID);
        service_->start();
        QVERIFY(!result.success);
        QCOMPARE(q(result.error), "Could not reach 127.0.0.1: connection refused");
    }

    // The time an upload took, as its toast shows it: the service's pause is in it.
    void elapsed_time_covers_the_exchange() {
        // Only a delay is scripted, with no status or body, and the upload is still expected to
        // succeed.
        service_->script("/custom/upload", nlohmann::json::array({{{"delay_ms", 300}}}));
        QElapsedTimer took;
        // Started before the upload and read after it, so this span encloses the upload's own
        // count and serves as its upper limit.
        took.start();
        const UploadResult result = upload(custom_entry(), image_, "png", INSTALL_ID);
        QVERIFY2(result.success, result.error.c_str());
        QVERIFY2(result.elapsed_ms >= 300 && result.elapsed_ms <= took.elapsed(),
                 qPrintable(QString::number(result.elapsed_ms)));
    }
};

// Runs with a QCoreApplication and needs no display. The sample image can still be painted, since
// lines and ellipses on a QImage need no GUI application.
QTEST_GUILESS_MAIN(TestHttpBackend)
#include "test_http_backend.moc"
