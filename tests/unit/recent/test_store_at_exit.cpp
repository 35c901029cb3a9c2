// A capture still being written when the application object goes: it reaches the disk before
// the application is gone, so that nothing is left running into the process's teardown.
#include "recent/capture_store.h"
#include "test_profile.h"

#include <QApplication>
#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

#include <filesystem>
#include <memory>

using glimbrel::recent::Capture;
namespace recent = glimbrel::recent;
namespace fs = std::filesystem;

class TestStoreAtExit : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;

  private slots:
    void pending_write_finishes_with_the_application() {
        int argc = 1;
        char name[] = "test_store_at_exit";
        char* argv[] = {name, nullptr};
        auto app = std::make_unique<QApplication>(argc, argv);

        // Noise encodes slowly enough to be still running while the application goes.
        QImage picture(3000, 2000, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = 0xff000000u | QRandomGenerator::global()->bounded(0x1000000u);
        }
        Capture record;
        record.id = "kept-at-exit";
        record.created = record.updated = 1000;
        record.closed = 1001;
        record.size = picture.size();
        recent::keep(
            record,
            [picture] {
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                picture.save(&buffer, "PNG");
                return bytes;
            },
            picture);
        app.reset();

        QVERIFY(recent::wait_for_writes(std::chrono::milliseconds(0)));
        for (const std::string& file :
             {record.record_file(), record.picture_file(), record.thumbnail_file()})
            QVERIFY2(fs::exists(recent::captures_dir() / file), file.c_str());
    }
};

QTEST_APPLESS_MAIN(TestStoreAtExit)
#include "test_store_at_exit.moc"
