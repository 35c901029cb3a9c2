// Secrets found in lines of text and in pictures the test draws: each planted one covered,
// ordinary text left alone.
#include "text_pictures.h"
#include "textscan/secrets.h"

#include <QtTest>

using namespace glimbrel;
using namespace glimbrel::textscan;

Q_DECLARE_METATYPE(glimbrel::textscan::SecretKind)

namespace {

// Prose, code, package names, hashes, UUID-like build ids, dates, times and versions.
const QStringList ORDINARY = {
    QStringLiteral("The deployment finished at 14:32:07 on 2026-11-03 without errors."),
    QStringLiteral("Call getUserAccountSettings2024() before AbstractSingletonProxyFactoryBean."),
    QStringLiteral("build id 550e8400-e29b-41d4-a716-446655440000 from commit "
                   "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b"),
    QStringLiteral("Installed libtesseract5_5.3.0-2_amd64.deb and qt6-base-dev 6.4.2+dfsg-10"),
    QStringLiteral("std::vector<int>::iterator it = values.begin(); // version 1.2.3"),
    QStringLiteral("Revenue grew 12.5% to 1,234,567 dollars in the third quarter."),
    QStringLiteral("test_annotation_kinds_2 internationalization_support_enabled"),
    QStringLiteral("See https://example.org/docs/getting-started?page=2 for details."),
    QStringLiteral("Order 4111 1111 1111 1112 was shipped; ticket PROJ-20231105 closed."),
    QStringLiteral("sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"),
};

} // namespace

class TestSecretDetection : public QObject {
    Q_OBJECT

  private slots:
    void finds_each_kind_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<SecretKind>("kind");
        QTest::addColumn<QString>("secret");
        const auto row = [](const char* name, const char* line, SecretKind kind,
                            const char* secret) {
            QTest::newRow(name) << QString::fromLatin1(line) << kind << QString::fromLatin1(secret);
        };
        row("e-mail", "Contact: jane.doe+shots@mail.example.com today", SecretKind::email,
            "jane.doe+shots@mail.example.com");
        row("e-mail read with a space", "to jane.doe@example. com", SecretKind::email,
            "jane.doe@example. com");
        row("phone grouped", "call +1 415-555-0132 now", SecretKind::phone, "+1 415-555-0132");
        row("phone brackets", "Tel (030) 1234 5678", SecretKind::phone, "(030) 1234 5678");
        row("ipv4", "ssh admin at 192.168.10.254 please", SecretKind::ip_address, "192.168.10.254");
        row("ipv6", "listening on 2001:db8:85a3::8a2e:370:7334 port", SecretKind::ip_address,
            "2001:db8:85a3::8a2e:370:7334");
        row("url credentials", "clone https://bob:hunter22@git.example.com/repo.git",
            SecretKind::link, "https://bob:hunter22@git.example.com/repo.git");
        row("url token", "GET https://api.example.com/v1/me?access_token=Zk29sLq0 HTTP",
            SecretKind::link, "https://api.example.com/v1/me?access_token=Zk29sLq0");
        row("jwt", "Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.dBjftJeZ4CVPmB92K27uhbUJU1p1r",
            SecretKind::token,
            "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.dBjftJeZ4CVPmB92K27uhbUJU1p1r");
        row("aws key id", "aws_access_key_id AKIAIOSFODNN7EXAMPLE", SecretKind::token,
            "AKIAIOSFODNN7EXAMPLE");
        row("aws secret", "aws_secret_access_key = wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
            SecretKind::password, "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY");
        row("github", "export GH=ghp_16C7e42F292c6912E7710c838347Ae178B4a", SecretKind::token,
            "ghp_16C7e42F292c6912E7710c838347Ae178B4a");
        row("gitlab", "glpat-xY9bq2Lm4Rt7Vw1Zp3Kd here", SecretKind::token,
            "glpat-xY9bq2Lm4Rt7Vw1Zp3Kd");
        row("slack", "hook xoxb-2048-1024-a8Fj3kLq9ZpX", SecretKind::token,
            "xoxb-2048-1024-a8Fj3kLq9ZpX");
        row("stripe", "key sk_live_4eC39HqLyjWDarjtT1zdp7dc", SecretKind::token,
            "sk_live_4eC39HqLyjWDarjtT1zdp7dc");
        row("google", "maps AIzaSyD-9tSrke72PouQMnMX-a7eZSW0jkFMBWY key", SecretKind::token,
            "AIzaSyD-9tSrke72PouQMnMX-a7eZSW0jkFMBWY");
        row("password label", "password: Tr0ub4dor&3", SecretKind::password, "Tr0ub4dor&3");
        row("token label", "TOKEN=abc123def", SecretKind::password, "abc123def");
        row("card", "Visa 4111 1111 1111 1111 exp 12/29", SecretKind::card, "4111 1111 1111 1111");
        row("random string", "value 7fQz9LmW2xR4tB8nK1pV6sJ3 stored", SecretKind::token,
            "7fQz9LmW2xR4tB8nK1pV6sJ3");
        row("private key", "-----BEGIN OPENSSH PRIVATE KEY-----", SecretKind::private_key,
            "BEGIN OPENSSH PRIVATE KEY-----");
    }

    void finds_each_kind() {
        QFETCH(QString, line);
        QFETCH(SecretKind, kind);
        QFETCH(QString, secret);
        const std::vector<SecretSpan> spans = find_secret_spans(line);
        QCOMPARE(spans.size(), std::size_t(1));
        QCOMPARE(int(spans[0].kind), int(kind));
        QCOMPARE(line.mid(spans[0].start, spans[0].length), secret);
    }

    // A card number with a wrong check digit, hashes, UUIDs and identifiers are no secrets.
    void ordinary_text_is_not_flagged() {
        for (const QString& line : ORDINARY) {
            QStringList flagged;
            for (const SecretSpan& span : find_secret_spans(line))
                flagged << line.mid(span.start, span.length);
            QVERIFY2(flagged.isEmpty(), qPrintable(line + " -> " + flagged.join(" | ")));
        }
    }

    // A private-key block is one hit over all its lines; the lines after it stay readable.
    void a_key_block_is_one_hit() {
        const std::vector<Word> words = {
            {"-----BEGIN", QRect(10, 10, 90, 12), 0},
            {"PRIVATE", QRect(104, 10, 60, 12), 0},
            {"KEY-----", QRect(168, 10, 60, 12), 0},
            {"MIIEvQIBADANBgkqhkiG9w0BAQEFAASC", QRect(10, 30, 300, 12), 1},
            {"-----END", QRect(10, 50, 70, 12), 2},
            {"PRIVATE", QRect(84, 50, 60, 12), 2},
            {"KEY-----", QRect(148, 50, 60, 12), 2},
            {"done", QRect(10, 70, 40, 12), 3},
        };
        const std::vector<Secret> secrets = find_secrets(words);
        QCOMPARE(secrets.size(), std::size_t(1));
        QCOMPARE(secrets[0].kind, SecretKind::private_key);
        QCOMPARE(secrets[0].box,
                 QRect(10, 10, 300, 52)
                     .adjusted(-SECRET_MARGIN, -SECRET_MARGIN, SECRET_MARGIN, SECRET_MARGIN));
    }

    void the_summary_counts_by_kind() {
        const std::vector<Secret> secrets = {
            {SecretKind::token, {}}, {SecretKind::email, {}}, {SecretKind::token, {}}};
        QCOMPARE(secrets_summary(secrets), QStringLiteral("3 found: 1 e-mail, 2 token"));
        QCOMPARE(secrets_summary({}), QStringLiteral("Nothing found"));
    }

    void pictures_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("planted");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("dark");
        QTest::newRow("terminal with a token")
            << QStringList{"user@build:~$ git push origin main",
                           "remote: Using token ghp_16C7e42F292c6912E7710c838347Ae178B4a",
                           "export STRIPE_KEY=sk_live_4eC39HqLyjWDarjtT1zdp7dc",
                           "build id 550e8400-e29b-41d4-a716-446655440000 done in 4.2 s"}
            << QStringList{"ghp_16C7e42F292c6912E7710c838347Ae178B4a",
                           "sk_live_4eC39HqLyjWDarjtT1zdp7dc"}
            << "DejaVu Sans Mono" << true;
        QTest::newRow("form with an e-mail")
            << QStringList{"Name: Jane Doe", "E-mail: jane.doe@example.com",
                           "Phone: +44 20 7946 0958", "Server: 10.0.12.7",
                           "Comment: please call me after lunch"}
            << QStringList{"jane.doe@example.com", "+44 20 7946 0958", "10.0.12.7"} << "DejaVu Sans"
            << false;
    }

    // Every planted secret lies inside a hit; the ordinary lines' words mostly stay visible.
    void pictures() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, planted);
        QFETCH(QString, family);
        QFETCH(bool, dark);
        const test::TextPicture picture =
            test::draw_text(lines, family, 14, dark ? test::DARK : test::LIGHT);
        const Recognition read = recognize(picture.image, QStringLiteral("eng"));
        const std::vector<Secret> secrets = find_secrets(read.words);
        for (const QString& secret : planted) {
            int line = 0;
            while (!lines[line].contains(secret))
                ++line;
            // The glyphs' ink, not the font's full line height.
            const QRect ink = picture.box_of(line, secret).adjusted(1, 3, -1, -3);
            const bool covered = std::any_of(secrets.begin(), secrets.end(),
                                             [&](const Secret& s) { return s.box.contains(ink); });
            QVERIFY2(covered, qPrintable(secret + " not covered; read:\n" + read.text));
        }
        QCOMPARE(secrets.size(), std::size_t(planted.size()));
    }
};

QTEST_MAIN(TestSecretDetection)
#include "test_secret_detection.moc"
