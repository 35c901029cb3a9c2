/*
 * Pins down which override values for the API base are taken and which give way to the build's own
 * setting. A table feeds resolve_api_base one value per row and compares the answer; a null
 * pointer has a slot of its own, apart from the empty text in the table.
 */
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
        QTest::newRow("100 000-character host refused")
            << "https://" + QString(100000, 'a') << fallback;
        QTest::newRow("100 000-character path refused")
            << "https://svc.test/" + QString(100000, '0') << fallback;
    }
    void api_base_override() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the call.
        QCOMPARE(QString::fromStdString(glimbrel::resolve_api_base(value.toUtf8().constData())),
                 expected);
    }

    // No variable at all is not an override either.
    void absent_variable_keeps_the_build_setting() {
        QCOMPARE(QString::fromStdString(glimbrel::resolve_api_base(nullptr)),
                 QString(glimbrel::build::DEFAULT_API_BASE));
    }
};

QTEST_GUILESS_MAIN(TestBuildInfo)
#include "test_build_info.moc"
