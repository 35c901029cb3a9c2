// Long lines from outside are cut in the middle, both ends kept; short ones stay as they are.
#include "widgets/elided_text.h"

#include <QTest>

using glimbrel::widgets::elide_long_lines;

class TestElidedText : public QObject {
    Q_OBJECT

  private slots:
    void lines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short lines stay")
            << "Could not launch:\nCannot find /x" << 20 << "Could not launch:\nCannot find /x";
        QTest::newRow("exactly the bound") << "abcdefghij" << 10 << "abcdefghij";
        QTest::newRow("one long line of several")
            << "Installer at:\n/tmp/glimbrel-update-1/Glimbrel-v9.1.1.1.1.1.1.1.1.1\nok" << 21
            << "Installer at:\n/tmp/glimb….1.1.1.1.1\nok";
    }
    void lines() {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, shown);
        QCOMPARE(elide_long_lines(text, max), shown);
    }
};

QTEST_GUILESS_MAIN(TestElidedText)
#include "test_elided_text.moc"
