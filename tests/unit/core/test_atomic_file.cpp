// Replacing a file on a full disk: the write fails and says so, the old content stays, and
// no temporary is left beside it. A small content fails only when it leaves the cache, a
// large one part way through its write.
#include "core/atomic_file.h"
#include "file_bytes.h"
#include "full_disk.h"
#include "test_profile.h"

#include <QTest>

namespace fs = std::filesystem;
using glimbrel::test::read_file;

class TestAtomicFile : public QObject {
    Q_OBJECT

  private slots:
    void a_failed_write_keeps_the_old_file_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("small, fails on flush") << 100;
        QTest::newRow("large, fails while writing") << 200 * 1024;
    }
    void a_failed_write_keeps_the_old_file() {
        QFETCH(int, size);
        glimbrel::test::FullDisk disk(glimbrel::test::scratch_dir("atomic") / "disk");
        if (!disk.mounted())
            QSKIP(disk.error().c_str());
        const fs::path path = disk.dir() / "settings.json";
        glimbrel::core::write_file_atomically(path, "good");
        disk.fill();

        try {
            glimbrel::core::write_file_atomically(path, std::string(size, 'x'));
            QFAIL("the write reported success");
        } catch (const fs::filesystem_error& e) {
            QCOMPARE(e.code(), std::errc::no_space_on_device);
            QVERIFY2(std::string(e.what()).find("could not write settings.json: No space left") !=
                         std::string::npos,
                     e.what());
        }
        QCOMPARE(read_file(path), std::string("good"));
        QCOMPARE(std::distance(fs::directory_iterator(disk.dir()), fs::directory_iterator()), 2);

        disk.make_room();
        glimbrel::core::write_file_atomically(path, "better", true);
        QCOMPARE(read_file(path), std::string("better"));
        QCOMPARE(fs::status(path).permissions() & fs::perms::all,
                 fs::perms::owner_read | fs::perms::owner_write);
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "test_atomic_file.moc"
