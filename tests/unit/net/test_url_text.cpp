// Links from servers, and the URLs and server texts that reach messages and the log.
#include "net/url_text.h"

#include <QTest>

using namespace glimbrel;

class TestUrlText : public QObject {
    Q_OBJECT

  private slots:
    void links_data() {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<bool>("usable");
        QTest::newRow("https") << QByteArray("https://img.test/u/gl_a.png") << true;
        QTest::newRow("http with port and query")
            << QByteArray("HTTP://127.0.0.1:8080/f/a.png?x=1") << true;
        QTest::newRow("non-ASCII path") << QByteArray("https://img.test/bild-\xc3\xa4.png") << true;
        QTest::newRow("javascript") << QByteArray("javascript:alert(document.cookie)") << false;
        QTest::newRow("file") << QByteArray("file:///etc/passwd") << false;
        QTest::newRow("100 KB") << QByteArray("https://img.test/") + QByteArray(100000, 'a')
                                << false;
        QTest::newRow("line break") << QByteArray("https://img.test/a\r\nSet-Cookie: x") << false;
        QTest::newRow("right-to-left override")
            << QByteArray("https://img.test/\xe2\x80\xaegnp.exe") << false;
        QTest::newRow("invalid UTF-8") << QByteArray("https://img.test/\xff") << false;
        QTest::newRow("space") << QByteArray("https://img.test/a b") << false;
        QTest::newRow("no host") << QByteArray("https:///a.png") << false;
        QTest::newRow("user before the host")
            << QByteArray("https://bank.test@evil.test/") << false;
        QTest::newRow("leading space") << QByteArray(" https://img.test/a") << false;
    }
    void links() {
        QFETCH(QByteArray, link);
        QFETCH(bool, usable);
        const auto problem = net::link_problem(link.toStdString());
        QCOMPARE(!problem, usable);
        if (problem)
            QVERIFY(!problem->empty());
    }

    void redacted_urls_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("redacted");
        QTest::newRow("query") << "http://127.0.0.1:5/upload?api_key=SECRET"
                               << "http://127.0.0.1:5/upload";
        QTest::newRow("user and password") << "https://bob:SECRET@host.test/a#frag"
                                           << "https://host.test/a";
        QTest::newRow("inside a sentence")
            << "HTTP 401 for url: https://h.test/up?token=SECRET, then ftp://u:SECRET@f.test/x"
            << "HTTP 401 for url: https://h.test/up then ftp://f.test/x";
        QTest::newRow("no URL") << "Failed to connect to 127.0.0.1 port 1"
                                << "Failed to connect to 127.0.0.1 port 1";
    }
    void redacted_urls() {
        QFETCH(QString, text);
        QFETCH(QString, redacted);
        QCOMPARE(QString::fromStdString(net::redact_urls(text.toStdString())), redacted);
        QVERIFY(!net::excerpt(text.toStdString()).empty());
        QVERIFY(QString::fromStdString(net::excerpt(text.toStdString())).indexOf("SECRET") < 0);
    }

    void excerpts_are_short_clean_lines() {
        const std::string page =
            "<html>\r\n<body>\x1b[31m\xe2\x80\xae" + std::string(50000, 'x') + "</body></html>";
        const std::string text = net::excerpt(page, 200);
        QVERIFY(QString::fromStdString(text).size() <= 203);
        QVERIFY2(text.rfind("<html> <body> [31m xxx", 0) == 0, text.c_str());
        QVERIFY(text.substr(text.size() - 3) == "...");
        for (const unsigned char c : text)
            QVERIFY(c >= 0x20 && c != 0x7f);
        QVERIFY(text.find("\xe2\x80\xae") == std::string::npos);
        QCOMPARE(QString::fromStdString(net::excerpt("  short  \n text ")), "short text");
    }
};

QTEST_GUILESS_MAIN(TestUrlText)
#include "test_url_text.moc"
