// The desktop and download folders as user-dirs.dirs names them, whatever else the file holds.
#include "core/user_folders.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using namespace glimbrel;

// Checks how core::desktop_dir() and core::downloads_dir() read user-dirs.dirs. The setup points
// XDG_CONFIG_HOME at a temporary directory and fixes HOME; each data row then rewrites the file
// there and compares both folders. The rows run in one process, so a result kept from an earlier
// row would fail the next.
class TestUserFolders : public QObject {
    Q_OBJECT

    QTemporaryDir config;

    void write_dirs(const std::string& text) {
        // The unnamed stream truncates the old file and closes at the end of the statement, so the
        // text is written out before the lookups read it.
        std::ofstream(std::filesystem::path(config.path().toStdString()) / "user-dirs.dirs")
            << text;
    }

  private slots:
    void initTestCase() {
        QVERIFY(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("HOME", "/home/quillbert");
    }

    void folders_from_the_file_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("downloads");
        const QString long_word(100000, 'x');
        // Spaces inside the quotes belong to the folder name; the two after the closing quote do
        // not.
        QTest::newRow("absolute and $HOME")
            << "XDG_DESKTOP_DIR=\"/data/desk\"\nXDG_DOWNLOAD_DIR=\"$HOME/Down loads\"  \n"
            << "/data/desk"
            << "/home/quillbert/Down loads";
        QTest::newRow("no file lines: the usual folders") << "# nothing\n"
                                                          << "/home/quillbert/Desktop"
                                                          << "/home/quillbert/Downloads";
        QTest::newRow("unquoted or relative values are skipped")
            << "XDG_DESKTOP_DIR=/data/desk\nXDG_DOWNLOAD_DIR=\"data/dl\"\n"
            << "/home/quillbert/Desktop"
            << "/home/quillbert/Downloads";
        // The long value has neither a leading slash nor a closing quote, so the later line for
        // the same key decides: /d.
        QTest::newRow("a 100 000-character line before the real one")
            << "# " + long_word + "\nXDG_DESKTOP_DIR=\"" + long_word + "\nXDG_DESKTOP_DIR=\"/d\"\n"
            << "/d"
            << "/home/quillbert/Downloads";
        QTest::newRow("a 100 000-character folder") << "XDG_DOWNLOAD_DIR=\"/" + long_word + "\"\n"
                                                    << "/home/quillbert/Desktop"
                                                    << "/" + long_word;
    }
    void folders_from_the_file() {
        QFETCH(QString, file);
        QFETCH(QString, desktop);
        QFETCH(QString, downloads);
        write_dirs(file.toStdString());
        QCOMPARE(QString::fromStdString(core::desktop_dir().string()), desktop);
        QCOMPARE(QString::fromStdString(core::downloads_dir().string()), downloads);
    }
};

QTEST_GUILESS_MAIN(TestUserFolders)
#include "test_user_folders.moc"
