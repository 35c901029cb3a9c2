#include "account/auth_client.h"
#include "account/token_store.h"
#include "core/settings.h"

#include "file_bytes.h"
#include "service_stand_in.h"
#include "test_profile.h"

#include <QTest>

using namespace glimbrel;
using glimbrel::test::read_file;
using glimbrel::test::write_file;

// Runs without a session bus, so the credential store is unavailable.
class TestTokenFile : public QObject {
    Q_OBJECT

    test::TestProfile profile;
    std::filesystem::path token_file() const { return profile.user_dir() / "token.dat"; }

  private slots:
    void init() { account::clear_token(); }

    void token_round_trips_without_clear_text() {
        const std::string token = "tok_9f8e7d6c5b4a_secret";
        QVERIFY(account::save_token(token));
        QVERIFY(std::filesystem::exists(token_file()));
        const std::string bytes = read_file(token_file());
        QVERIFY(bytes.find(token) == std::string::npos);
        // Looks for the middle of the token alone, so a file that only splits off the prefix or
        // the suffix fails too.
        QVERIFY(bytes.find("9f8e7d6c5b4a") == std::string::npos);
        QCOMPARE(account::load_token().value_or(""), token);
        const auto perms = std::filesystem::status(token_file()).permissions();
        // The mask keeps the 0777 bits, so the mode has to be exactly 0600.
        QCOMPARE(perms & std::filesystem::perms::all,
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    void file_contents_on_read_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // empty: no token
        QTest::newRow("plain text") << QByteArray("plain_token") << "plain_token";
        QTest::newRow("plain text with blanks")
            << QByteArray("  plain_token \r\n") << "plain_token";
        QTest::newRow("blank") << QByteArray(" \n") << "";
        QTest::newRow("empty") << QByteArray() << "";
        // The length is given as 32: four characters plus the bytes 0x01 to 0x1c.
        QTest::newRow("binary garbage") << QByteArray("GLP1\x01\x02\x03\x04\x05\x06\x07\x08"
                                                      "\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12"
                                                      "\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c",
                                                      32)
                                        << "";
    }
    void file_contents_on_read() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        std::filesystem::create_directories(profile.user_dir());
        write_file(token_file(), content.toStdString());
        // value_or("") makes no token and an empty token look alike, so rows that expect "" pass
        // on either.
        QCOMPARE(QString::fromStdString(account::load_token().value_or("")), expected);
    }

    void altered_file_gives_no_token() {
        QVERIFY(account::save_token("tok_altered"));
        std::string bytes = read_file(token_file());
        // Flips one bit and keeps the length, so a check of the size alone would not notice.
        bytes[bytes.size() - 1] ^= 0x01;
        write_file(token_file(), bytes);
        QVERIFY(!account::load_token());
    }

    void unwritable_file_fails_the_save_and_the_sign_in() {
        std::filesystem::create_directories(token_file() / "in-the-way");
        QVERIFY(!account::save_token("tok_nowhere"));

        test::ServiceStandIn service;
        qputenv("GLIMBREL_API_BASE", service.base_url().c_str());
        try {
            account::login_with_password("user@example.com", "correct horse");
            QFAIL("a sign-in that cannot be kept should fail");
        } catch (const account::LoginError& e) {
            QCOMPARE(e.code(), std::string("unknown"));
        }
        QVERIFY(!account::is_logged_in());
        std::filesystem::remove_all(token_file());
    }

    void clear_removes_file() {
        QVERIFY(account::save_token("tok_clear"));
        account::clear_token();
        QVERIFY(!std::filesystem::exists(token_file()));
        QVERIFY(!account::load_token());
    }
};

QTEST_GUILESS_MAIN(TestTokenFile)
#include "test_token_file.moc"
