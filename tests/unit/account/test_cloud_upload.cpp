/*
 * Uploads a small image and checks the form, the identifying headers, the answer and the error
 * thrown on failure. init resets the service and drops the token, so each test starts signed out
 * and becomes signed in only by saving a token. The failure tests catch HttpError and use its body
 * and response to tell a refusal by the service from no answer at all.
 */
#include "account/auth_client.h"
#include "glimbrel/build_config.h"

#include "file_bytes.h"
#include "service_session.h"

#include <QTest>

using namespace glimbrel;

class TestCloudUpload : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceSession> session;
    // 8 leading bytes and 5000 filler bytes, 5008 in all. The start stays that of a PNG even when
    // a test uploads it as jpg or webp, so the content type expected there follows the extension
    // and not the bytes.
    const std::string image = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(5000, '\x01');

  private slots:
    void initTestCase() { session = std::make_unique<ServiceSession>(); }
    void init() {
        session->service.reset();
        account::clear_token();
    }

    void names_and_types_data() {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("content_type");
        // Here the extension and the type differ: the file is named glimbrel.jpg but sent as
        // image/jpeg.
        QTest::newRow("jpg") << "jpg"
                             << "image/jpeg";
        QTest::newRow("png") << "png"
                             << "image/png";
        QTest::newRow("other") << "webp"
                               << "image/webp";
    }
    void names_and_types() {
        QFETCH(QString, ext);
        QFETCH(QString, content_type);
        const auto answer = account::upload_to_glimbrel_cloud(image, ext.toStdString());
        const auto part = session->sent("/files/upload").at(0)["files"].at(0);
        QCOMPARE(text(part["field"]), QString("file"));
        QCOMPARE(text(part["filename"]), "glimbrel." + ext);
        QCOMPARE(text(part["content_type"]), content_type);
        QCOMPARE(text(part["size"]), QString::number(image.size()));
        QVERIFY(text(answer["url"])
                    .startsWith(QString::fromStdString(session->service.base_url() + "/files/")));
    }

    void signed_out_sends_the_upload_key() {
        account::upload_to_glimbrel_cloud(image, "png", "id-42", "My shot");
        const auto sent = session->sent("/files/upload").at(0);
        // The key is fixed when the program is built, so the test has to fit both kinds of build.
        // With a key the header must carry it; with an empty one the header must be missing, not
        // blank.
        if (*build::UPLOAD_KEY)
            QCOMPARE(text(sent["headers"]["X-Upload-Key"]), QString(build::UPLOAD_KEY));
        else
            QVERIFY(!sent["headers"].contains("X-Upload-Key"));
        QVERIFY(!sent["headers"].contains("Authorization"));
        // The install id travels twice, as a header and as a form field, and both must match the
        // argument.
        QCOMPARE(text(sent["headers"]["X-Install-ID"]), QString("id-42"));
        QCOMPARE(text(sent["fields"]["install_id"]), QString("id-42"));
        QCOMPARE(text(sent["fields"]["title"]), QString("My shot"));
    }

    void signed_in_sends_the_token_only() {
        // The token comes from the service itself, so the upload is accepted as that of a
        // signed-in user and the answer names the pro tier.
        const std::string token = session->service.issue_token();
        QVERIFY(account::save_token(token));
        const auto answer = account::upload_to_glimbrel_cloud(image);
        const auto sent = session->sent("/files/upload").at(0);
        QCOMPARE(text(sent["headers"]["Authorization"]), QString::fromStdString("Bearer " + token));
        // A saved token takes the place of the upload key and the install id; neither may go out
        // beside it.
        QVERIFY(!sent["headers"].contains("X-Upload-Key"));
        QVERIFY(!sent["headers"].contains("X-Install-ID"));
        QVERIFY(sent["fields"].empty());
        QCOMPARE(text(answer["tier"]), QString("pro"));
    }

    void uploaded_bytes_are_served() {
        const auto answer = account::upload_to_glimbrel_cloud(image);
        const QString url = text(answer["url"]);
        // The stored name is what follows the last slash, so a link ending in /files/a.png would
        // give a.png.
        const auto name = url.mid(url.lastIndexOf('/') + 1).toStdString();
        QVERIFY(test::read_file(session->service.files_dir() / name) == image);
    }

    void error_answers_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("record");
        // The quota and cta entries must reach the caller through the error's body, not only the
        // message.
        const nlohmann::json limit = {
            {"error", "Monthly limit reached"}, {"quota", {{"remaining", 0}}}, {"cta", "signup"}};
        QTest::newRow("429 with quota and cta")
            << scripted(json_answer(429, limit)) << "Monthly limit reached"
            << QString::fromStdString(limit.dump());
        // With nothing to read, the status makes the message and a record is built around it.
        QTest::newRow("empty body")
            << scripted(text_answer(500, "", "")) << "HTTP 500"
            << QString::fromStdString(nlohmann::json{{"error", "HTTP 500"}}.dump());
        // Plain text becomes the message and is wrapped as the error entry of a new record.
        QTest::newRow("text body")
            << scripted(text_answer(502, "Bad gateway")) << "Bad gateway"
            << QString::fromStdString(nlohmann::json{{"error", "Bad gateway"}}.dump());
        // The JSON is passed on as it came, without an added error entry; only the message falls
        // back to the status.
        QTest::newRow("JSON without error")
            << scripted(json_answer(413, {{"max", 10}})) << "HTTP 413"
            << QString::fromStdString(nlohmann::json{{"max", 10}}.dump());
    }
    void error_answers() {
        QFETCH(QString, script);
        QFETCH(QString, message);
        QFETCH(QString, record);
        session->service.script("/files/upload", nlohmann::json::parse(script.toStdString()));
        try {
            account::upload_to_glimbrel_cloud(image);
            // Reached only if nothing was thrown. QFAIL records the failure and returns from the
            // test.
            QFAIL("the upload should fail");
        } catch (const account::HttpError& e) {
            QCOMPARE(QString(e.what()), message);
            QVERIFY(e.body);
            QCOMPARE(QString::fromStdString(e.body->dump()), record);
            QVERIFY(e.response.status >= 400);
        }
    }

    void no_answer_carries_no_body() {
        session->service.stop();
        try {
            account::upload_to_glimbrel_cloud(image);
            // Both ways out of the call restart the service before any check can return.
            session->service.start();
            QFAIL("the upload should fail");
        } catch (const account::HttpError& e) {
            session->service.start();
            QVERIFY(!e.body);
            // Checked first because the next lines read through this optional value.
            QVERIFY(e.response.failure);
            QCOMPARE(e.response.failure->kind, net::FailureKind::connection);
            QCOMPARE(std::string(e.what()), e.response.failure->message);
        }
    }
};

QTEST_GUILESS_MAIN(TestCloudUpload)
#include "test_cloud_upload.moc"
