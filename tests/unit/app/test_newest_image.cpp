/*
 * Builds small folders of files with set ages and compares what newest_image() picks with the
 * entry named in each row. The rows cover age, ties, file extensions and folders, and an empty
 * expected name stands for no result. Each folder also gets a newer image one level down, which
 * must not be picked.
 */
#include "app/newest_image.h"
#include "test_profile.h"

#include <QTest>

#include <chrono>
#include <fstream>

namespace fs = std::filesystem;

class TestNewestImage : public QObject {
    Q_OBJECT

  private slots:
    // Each entry is "name@age": a file made with its modification time `age` seconds in the
    // past; a trailing "/" makes a folder instead.
    void picks_newest_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("expected");
        QTest::newRow("newest wins over name") << QStringList{"b.png@20", "a.png@10"} << "a.png";
        // Names compare by character code, so "b.png" beats "a.png", and also "B.png", because
        // capitals sort before small letters.
        QTest::newRow("same time: greater path")
            << QStringList{"b.png@5", "a.png@5", "B.png@5"} << "b.png";
        QTest::newRow("same time: longer path after its prefix")
            << QStringList{"shot.png@5", "shot.png.png@5"} << "shot.png.png";
        QTest::newRow("extension case does not matter")
            << QStringList{"old.png@50", "NEW.JPEG@1"} << "NEW.JPEG";
        QTest::newRow("every image kind counts")
            << QStringList{"a.bmp@7", "b.gif@6", "c.jpg@5", "d.tiff@4", "e.webp@2", "f.png@3"}
            << "e.webp";
        // Only "tiff" is an image extension here, not "tif", and the bare name "png" has no
        // extension at all.
        QTest::newRow("other files do not count")
            << QStringList{"notes.txt@1", "shot.tif@1", "png@1", "real.png@9"} << "real.png";
        QTest::newRow("folders do not count")
            << QStringList{"album.png/@1", "sub/@1", "real.png@9"} << "real.png";
        QTest::newRow("no image") << QStringList{"notes.txt@1", "sub/@1"} << "";
        QTest::newRow("empty folder") << QStringList{} << "";
    }
    void picks_newest() {
        QFETCH(QStringList, entries);
        QFETCH(QString, expected);
        const fs::path dir = glimbrel::test::scratch_dir("folder");
        // Read once for all entries, so that two files with the same age get exactly the same time
        // and really tie.
        const auto now = fs::file_time_type::clock::now();
        for (const QString& entry : entries) {
            const QString name = entry.section('@', 0, 0);
            const fs::path path = dir / name.toStdString();
            if (name.endsWith('/'))
                fs::create_directories(path);
            else
                std::ofstream(path) << "x";
            // Set after the write, which would otherwise stamp the file with the current time.
            // "b.png@20" becomes b.png, 20 seconds before `now`.
            fs::last_write_time(path, now - std::chrono::seconds(entry.section('@', 1).toInt()));
        }
        // Something newer inside a subfolder is not looked at.
        fs::create_directories(dir / "deeper");
        // Keeps its real time, which is later than that of any entry, since the smallest age in
        // the rows is 1 second.
        std::ofstream(dir / "deeper" / "newest.png") << "x";

        const auto found = glimbrel::app::newest_image(dir);
        if (expected.isEmpty()) {
            QVERIFY(!found);
        } else {
            QVERIFY(found);
            QCOMPARE(QString::fromStdString(found->string()),
                     QString::fromStdString((dir / expected.toStdString()).string()));
        }
    }

    void missing_folder_has_none() {
        QVERIFY(!glimbrel::app::newest_image(glimbrel::test::scratch_dir("x") / "missing"));
    }
};

QTEST_GUILESS_MAIN(TestNewestImage)
#include "test_newest_image.moc"
