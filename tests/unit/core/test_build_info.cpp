#include "core/build_info.h"

#include <QTest>

class TestBuildInfo : public QObject {
    Q_OBJECT

  private slots:
    void api_base_override_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const QString fallback = glimbrel::build::DEFAULT_API_BASE;
        QTest::newRow("https") << "https://svc.test"
                               << "https://svc.test";
        QTest::newRow("http with port") << "http://127.0.0.1:8123"
                                        << "http://127.0.0.1:8123";
        QTest::newRow("trailing slash dropped") << "http://127.0.0.1:8123/"
                                                << "http://127.0.0.1:8123";
        QTest::newRow("path refused") << "https://svc.test/api" << fallback;
        QTest::newRow("other scheme refused") << "ftp://svc.test" << fallback;
        QTest::newRow("empty refused") << "" << fallback;
    }
    void api_base_override() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(glimbrel::resolve_api_base(value.toUtf8().constData())),
                 expected);
    }

    void default_base_is_reserved_example_domain() {
        const QString base = glimbrel::build::DEFAULT_API_BASE;
        QVERIFY(base.endsWith(".example.com") || base.contains(".example."));
        QVERIFY(!base.endsWith('/'));
    }
};

QTEST_GUILESS_MAIN(TestBuildInfo)
#include "test_build_info.moc"
