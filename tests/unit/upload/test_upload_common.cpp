// What every backend shares: file names, links, content types, reading server entries and
// the dispatcher's choice of backend.
#include "upload/upload_backends.h"
#include "upload/upload_naming.h"

#include "core/url_encoding.h"

#include <QRegularExpression>
#include <QTest>

#include <set>

using namespace glimbrel::upload;

namespace {

// QCOMPARE wants matching types and prints QString values readably when they differ.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The cases call the shared helpers directly, then go through upload() with entries that must be
// turned down. These entries fail on their own contents, so no server is set up, and the exact
// error text is part of what is checked.
class TestUploadCommon : public QObject {
    Q_OBJECT

  private slots:
    void file_names_are_fresh_and_well_formed() {
        // The shape allows lower-case letters and digits only, ten of them, between the prefix and
        // the extension.
        const QRegularExpression shape("^gl_[a-z0-9]{10}\\.(png|jpg)$");
        std::set<std::string> seen;
        // Ten characters out of 36 give about 3.7e15 names, so a repeat among 2000 fresh ones is
        // practically impossible and would point to a poor random source. Odd rounds ask for jpg,
        // even ones for png.
        for (int i = 0; i < 2000; ++i) {
            const std::string name = make_file_name(i % 2 ? "jpg" : "png");
            QVERIFY2(shape.match(q(name)).hasMatch(), name.c_str());
            seen.insert(name);
        }
        // The set drops duplicates, so a size below 2000 means that a name came twice.
        QCOMPARE(seen.size(), std::size_t(2000));
        // Without an argument the extension is png.
        QVERIFY(make_file_name().ends_with(".png"));
    }

    void links_have_one_slash_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "https://img.test/shots"
                               << "https://img.test/shots/a.png";
        QTest::newRow("trailing slash") << "https://img.test/shots/"
                                        << "https://img.test/shots/a.png";
        // All the slashes at the end collapse into one, while the two after "https:" stay.
        QTest::newRow("several slashes") << "https://img.test///"
                                         << "https://img.test/a.png";
        // An empty base still gets its slash, so the result is the same as for the root folder.
        QTest::newRow("empty") << ""
                               << "/a.png";
        QTest::newRow("root folder") << "/"
                                     << "/a.png";
    }
    void links_have_one_slash() {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(q(join_with_slash(base.toStdString(), "a.png")), expected);
    }

    void content_types_data() {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("type");
        QTest::newRow("png") << "png"
                             << "image/png";
        QTest::newRow("jpg") << "jpg"
                             << "image/jpeg";
        QTest::newRow("jpeg") << "jpeg"
                              << "image/jpeg";
        // There is no error for an unknown extension: whatever is not png is expected to fall back
        // to JPEG, as gif does here.
        QTest::newRow("anything else") << "gif"
                                       << "image/jpeg";
    }
    void content_types() {
        QFETCH(QString, ext);
        QFETCH(QString, type);
        QCOMPARE(q(image_content_type(ext.toStdString())), type);
    }

    void url_paths_are_encoded() {
        // The second argument lists characters to leave alone, here the slash, so folders stay
        // separate. A space becomes %20 rather than a plus, a literal plus becomes %2B, and the
        // two UTF-8 bytes of é are encoded one by one in upper-case hex.
        QCOMPARE(q(glimbrel::core::percent_encode("my shots/2024+x%/\xc3\xa9~_-.", "/")),
                 "my%20shots/2024%2Bx%25/%C3%A9~_-.");
    }

    void unknown_type_fails_at_once() {
        const UploadResult result = upload({{"id", "x"}, {"type", "webdav"}}, "bytes");
        QVERIFY(!result.success);
        QCOMPARE(q(result.error), "Unknown backend type: webdav");
        // Exactly zero, not merely small: the refusal must report no time spent.
        QCOMPARE(result.elapsed_ms, 0);
    }

    // Each backend names the key it cannot do without; an entry without a type is SFTP.
    void missing_required_key_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("error");
        // With no type given, the complaint about the host has to come from the SFTP branch,
        // although a username is present.
        QTest::newRow("no type means sftp") << R"({"username": "u"})"
                                            << "Missing required key: host";
        QTest::newRow("sftp user") << R"({"type": "sftp", "host": "127.0.0.1"})"
                                   << "Missing required key: username";
        QTest::newRow("ftp host") << R"({"type": "ftp", "username": "u"})"
                                  << "Missing required key: host";
        // The three S3 rows each leave out one of bucket, key id and secret, so each error can
        // only come from the key that is missing.
        QTest::newRow("s3 bucket") << R"({"type": "s3", "s3_key_id": "k", "s3_key_secret": "s"})"
                                   << "Missing required key: bucket";
        QTest::newRow("s3 key id") << R"({"type": "s3", "bucket": "b", "s3_key_secret": "s"})"
                                   << "Missing required key: s3_key_id";
        QTest::newRow("s3 secret") << R"({"type": "s3", "bucket": "b", "s3_key_id": "k"})"
                                   << "Missing required key: s3_key_secret";
        QTest::newRow("http url") << R"({"type": "http", "field_name": "f"})"
                                  << "Missing required key: upload_url";
        // The key exists but holds null; it must give the same message as a missing one, not a
        // JSON type error.
        QTest::newRow("null counts as absent") << R"({"type": "ftp", "host": null})"
                                               << "Missing required key: host";
        // The port is a string and must be numeric as a whole: reading just the leading 2 of "2x1"
        // would connect to the wrong port.
        QTest::newRow("bad port") << R"({"type": "ftp", "host": "127.0.0.1", "port": "2x1"})"
                                  << "Invalid port: 2x1";
        // The slash and question mark would end the host part of a URL and start a path and a
        // query, so the host is refused before it is used.
        QTest::newRow("host that changes the URL") << R"({"type": "ftp", "host": "evil.test/x?"})"
                                                   << "Invalid host: evil.test/x?";
    }
    void missing_required_key() {
        QFETCH(QString, entry);
        QFETCH(QString, error);
        // Rows hold JSON text, which is parsed here, so null and string-typed ports reach upload()
        // as they would from stored JSON.
        const UploadResult result = upload(ServerEntry::parse(entry.toStdString()), "bytes");
        QVERIFY(!result.success);
        QCOMPARE(q(result.error), error);
        // A failed upload must leave the link empty, so that a caller cannot pass on a dead one.
        QVERIFY(result.url.empty());
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestUploadCommon)
#include "test_upload_common.moc"
