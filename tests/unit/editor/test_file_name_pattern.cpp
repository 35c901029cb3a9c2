// The names of saved screenshots: placeholders filled in, nothing that leaves the save
// folder or names a file already there.
#include "editor/file_name_pattern.h"

#include <QSet>
#include <QTest>

using glimbrel::editor::file_name_from_pattern;

// Runs one pattern, title and set of taken names per table row through file_name_from_pattern and
// compares the whole file name, extension included. Qt Test calls names_data first to fill the
// table, then names once for each row. Columns are matched by their string names, so a renamed
// column must change in both slots.
class TestFileNamePattern : public QObject {
    Q_OBJECT

  private slots:
    void names_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        const QStringList none;
        QTest::newRow("the default") << "Glimbrel {date} {time}"
                                     << "" << none << "Glimbrel 2027-01-04 17.05.09.png";
        // The counter starts at 1 and tries 1, 2, then 3, the first name not taken.
        QTest::newRow("the counter skips names in use")
            << "shot {counter}"
            << "" << QStringList{"shot 1.png", "shot 2.png"} << "shot 3.png";
        // The unnumbered name counts as the first, so added numbers start at (2).
        QTest::newRow("a name in use without a counter gets a number")
            << "shot"
            << "" << QStringList{"shot.png", "shot (2).png"} << "shot (3).png";
        QTest::newRow("the window's title") << "{title} {date}"
                                            << "Notes" << none << "Notes 2027-01-04.png";
        // Filled in, this reads ../a/b\c; each separator becomes an underscore and the leading
        // dots go, which leaves _a_b_c.
        QTest::newRow("separators cannot leave the folder") << "../{title}"
                                                            << "a/b\\c" << none << "_a_b_c.png";
        QTest::newRow("nothing left is Glimbrel") << "{title}"
                                                  << " .. " << none << "Glimbrel.png";
        QTest::newRow("a hostile title stays in the folder") << "{title}"
                                                             << "../../x" << none << "_.._x.png";
        // Text that came from the title is not expanded again: only the pattern's own {counter}
        // turns into 1.
        QTest::newRow("a title's placeholders stay text")
            << "{title} {counter}"
            << "a {counter}" << none << "a {counter} 1.png";
        QTest::newRow("no title leaves no separator behind") << "Glimbrel {title} {counter}"
                                                             << "" << none << "Glimbrel 1.png";
        QTest::newRow("no title at the start") << "{title} - {date}"
                                               << "" << none << "2027-01-04.png";
        QTest::newRow("no title between fields") << "{date}_{title}_{time}"
                                                 << "" << none << "2027-01-04_17.05.09.png";
        QTest::newRow("no title in brackets") << "{date} ({title})"
                                              << "" << none << "2027-01-04.png";
        // The limit of 80 characters applies before .png is added, so the full name has 84.
        QTest::newRow("a long title is cut")
            << "{title}" << QString(300, u'a') << none << QString(80, u'a') + ".png";
    }
    void names() {
        QFETCH(QString, pattern);
        QFETCH(QString, title);
        QFETCH(QStringList, taken);
        const QSet<QString> in_use(taken.begin(), taken.end());
        // A fixed moment keeps the expected names stable, and its single-digit parts show the zero
        // padding: 01-04 and 05.09.
        const QDateTime when(QDate(2027, 1, 4), QTime(17, 5, 9));
        QTEST(file_name_from_pattern(pattern, when, title, ".png",
                                     [&](const QString& name) { return in_use.contains(name); }),
              "expected");
    }
};

// No application object is created, as the test needs neither a GUI nor an event loop.
QTEST_APPLESS_MAIN(TestFileNamePattern)
#include "test_file_name_pattern.moc"
