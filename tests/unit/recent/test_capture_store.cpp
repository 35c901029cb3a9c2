// The store of recent captures on its own: what it keeps on disk, how it drops the oldest,
// and that a record another version wrote still loads.
#include "core/settings.h"
#include "recent/capture_store.h"
#include "test_profile.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using glimbrel::recent::Capture;
namespace recent = glimbrel::recent;
namespace fs = std::filesystem;

namespace {

// Noise, so that its PNG is about as large as its pixels: `kb` kilobytes of it.
QImage noise_picture(int kb) {
    const int side = static_cast<int>(std::sqrt(kb * 1024 / 3.0));
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = 0xff000000u | QRandomGenerator::global()->bounded(0x1000000u);
    }
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A closed capture, last changed at `updated`, with a picture of `kb` kilobytes.
void keep_closed(const std::string& id, std::int64_t updated, int kb) {
    Capture record;
    record.id = id;
    record.created = record.updated = updated;
    record.closed = updated + 1;
    const QImage picture = noise_picture(kb);
    record.size = picture.size();
    recent::keep(record, [picture] { return png(picture); });
}

QStringList listed_ids() {
    QStringList ids;
    for (const Capture& capture : recent::list_captures())
        ids << QString::fromStdString(capture.id);
    return ids;
}

void set_limits(int count, int mb) {
    auto record = glimbrel::settings::load_settings_without_secrets();
    record["recent_captures_limit"] = count;
    record["recent_captures_max_mb"] = mb;
    glimbrel::settings::save_settings(record);
}

void empty_store() {
    QVERIFY(recent::wait_for_writes());
    for (const fs::directory_entry& entry : fs::directory_iterator(recent::captures_dir()))
        fs::remove(entry.path());
}

} // namespace

class TestCaptureStore : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;

  private slots:
    void init() { empty_store(); }

    // Owner-only folder and files; the picture and the record read back as they were.
    void keeps_a_capture_owner_only() {
        Capture record;
        record.id = recent::new_capture_id();
        record.created = record.updated = 1000;
        record.saved_path = QString::fromUtf8("/tmp/Glimbrel é.png");
        record.saved = 2000;
        record.window_title = QString::fromUtf8("Grüße — notes");
        record.marks.push_back({"arrowtext",
                                QColor(255, 59, 48, 200),
                                6,
                                {{1.5, 2.25}, {30, 40}},
                                "é\nz",
                                30,
                                0,
                                false});
        const QImage picture = noise_picture(20);
        record.size = picture.size();
        recent::keep(
            record, [picture] { return png(picture); }, picture);
        QVERIFY(recent::wait_for_writes());

        const auto mode = [](const fs::path& path) {
            struct stat info {};
            return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0777u;
        };
        const fs::path dir = recent::captures_dir();
        QCOMPARE(mode(dir), 0700u);
        for (const std::string& file :
             {record.record_file(), record.picture_file(), record.thumbnail_file()})
            QCOMPARE(mode(dir / file), 0600u);

        const auto kept = recent::load_capture(record.id);
        QVERIFY(kept);
        QCOMPARE(kept->picture.convertToFormat(QImage::Format_RGB32), picture);
        QCOMPARE(kept->record.marks, record.marks);
        QCOMPARE(kept->record.saved_path, record.saved_path);
        QCOMPARE(kept->record.saved, 2000);
        QCOMPARE(kept->record.window_title, record.window_title);
    }

    // A new picture (a crop) replaces the old one's file once the record points at it.
    void a_new_picture_replaces_the_old_file() {
        Capture record;
        record.id = recent::new_capture_id();
        const QImage first = noise_picture(4);
        recent::keep(record, [first] { return png(first); });
        QVERIFY(recent::wait_for_writes());
        QVERIFY(fs::exists(recent::captures_dir() / (record.id + ".1.png")));
        ++record.picture_version;
        const QImage second = noise_picture(1);
        recent::keep(record, [second] { return png(second); });
        QVERIFY(recent::wait_for_writes());
        QVERIFY(!fs::exists(recent::captures_dir() / (record.id + ".1.png")));
        QCOMPARE(recent::load_capture(record.id)->picture.convertToFormat(QImage::Format_RGB32),
                 second);
    }

    void limits_drop_the_oldest_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("mb");
        QTest::addColumn<QList<int>>("picture_kb");
        QTest::addColumn<QStringList>("kept");
        // Newest last; ids are c0, c1, ... in the order they were last changed.
        QTest::newRow("count") << 3 << 500 << QList<int>{8, 8, 8, 8, 8}
                               << QStringList{"c4", "c3", "c2"};
        QTest::newRow("size") << 50 << 1 << QList<int>{300, 300, 300, 300, 300}
                              << QStringList{"c4", "c3", "c2"};
        // Once the size is reached, every older capture goes, small ones included.
        QTest::newRow("size before count")
            << 4 << 1 << QList<int>{10, 10, 900, 300, 10} << QStringList{"c4", "c3"};
        QTest::newRow("the newest stays whatever its size")
            << 50 << 1 << QList<int>{10, 1500} << QStringList{"c1"};
    }
    void limits_drop_the_oldest() {
        QFETCH(int, count);
        QFETCH(int, mb);
        QFETCH(QList<int>, picture_kb);
        QFETCH(QStringList, kept);
        set_limits(count, mb);
        for (int i = 0; i < picture_kb.size(); ++i)
            keep_closed(QString("c%1").arg(i).toStdString(), 1000 + i, picture_kb[i]);
        QVERIFY(recent::wait_for_writes());
        QCOMPARE(listed_ids(), kept);
        // Nothing of a dropped capture stays behind.
        for (const fs::directory_entry& entry : fs::directory_iterator(recent::captures_dir()))
            QVERIFY2(kept.contains(
                         QString::fromStdString(entry.path().stem().string()).section('.', 0, 0)),
                     entry.path().c_str());
    }

    // A capture an editor holds (not closed) outlives the limits; closed, it goes.
    void a_held_capture_is_never_dropped() {
        set_limits(1, 500);
        Capture held;
        held.id = "held";
        held.created = held.updated = 1;
        const QImage picture = noise_picture(2);
        recent::keep(held, [picture] { return png(picture); });
        keep_closed("newer", 50, 2);
        QVERIFY(recent::wait_for_writes());
        QCOMPARE(listed_ids(), (QStringList{"newer", "held"}));
        held.closed = 60;
        recent::keep(held);
        QVERIFY(recent::wait_for_writes());
        QCOMPARE(listed_ids(), QStringList{"newer"});
    }

    // Two pins of one closed capture: it stays until the last of them lets go.
    void a_capture_stays_while_any_hold_lasts() {
        set_limits(1, 500);
        keep_closed("pinned", 1, 2);
        auto first = std::make_optional<recent::CaptureHold>("pinned");
        auto second = std::make_optional<recent::CaptureHold>("pinned");
        keep_closed("c1", 10, 2);
        first.reset();
        keep_closed("c2", 20, 2);
        QVERIFY(recent::wait_for_writes());
        QCOMPARE(listed_ids(), (QStringList{"c2", "pinned"}));
        second.reset();
        keep_closed("c3", 30, 2);
        QVERIFY(recent::wait_for_writes());
        QCOMPARE(listed_ids(), QStringList{"c3"});
    }

    // A write that fails is told once, with the reason, however many fail after it.
    void a_failed_write_is_told_once() {
        std::vector<std::string> told;
        recent::on_keep_failure([&](const std::string& reason) { told.push_back(reason); });
        const fs::path dir = recent::captures_dir();
        fs::remove_all(dir);
        std::ofstream(dir) << "a file where the folder belongs";
        keep_closed("lost1", 1, 1);
        keep_closed("lost2", 2, 1);
        QVERIFY(recent::wait_for_writes());
        recent::on_keep_failure({});
        fs::remove(dir);
        QCOMPARE(told.size(), 1u);
        QVERIFY2(QString::fromStdString(told[0]).contains("Not a directory"), told[0].c_str());
    }

    // A record as the first layout has it, with only the fields it must have, loads with the
    // defaults; one of a layout newer than this program knows is left alone.
    // Names of records that are no files are passed over, never opened: a FIFO would stop the
    // writer and the window that lists captures.
    void records_that_are_no_files() {
        const fs::path dir = recent::captures_dir();
        QCOMPARE(mkfifo((dir / "0003-fifo.json").c_str(), 0600), 0);
        fs::create_directory(dir / "0004-folder.json");
        keep_closed("0005-kept", 7000, 1);
        QVERIFY(recent::wait_for_writes());
        QCOMPARE(listed_ids(), QStringList{"0005-kept"});
        QVERIFY(!recent::load_capture("0003-fifo"));
    }

    void records_of_other_versions() {
        const fs::path dir = recent::captures_dir();
        std::ofstream(dir / "0001-old.json") << R"({"version": 1, "id": "0001-old",
            "created": 5000, "width": 4, "height": 3,
            "annotations": [{"kind": "rect", "color": "#ff00ff00", "width": 4,
                             "points": [[0, 0], [3, 2]]},
                            {"kind": "sparkle", "color": "#ffffffff", "points": []}]})";
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(QString::fromStdString((dir / "0001-old.1.png").string())));
        std::ofstream(dir / "0002-new.json")
            << R"({"version": 2, "id": "0002-new", "created": 6000, "annotations": []})";
        QVERIFY(picture.save(QString::fromStdString((dir / "0002-new.1.png").string())));

        QCOMPARE(listed_ids(), QStringList{"0001-old"});
        const auto old = recent::load_capture("0001-old");
        QVERIFY(old);
        QCOMPARE(old->picture.pixelColor(1, 1), QColor(Qt::blue));
        QCOMPARE(old->record.updated, 5000);
        QCOMPARE(old->record.next_number, 1);
        // The editor leaves out a kind it does not know.
        QCOMPARE(old->record.marks.size(), 2u);
        const recent::Mark& rect = old->record.marks[0];
        QCOMPARE(rect.color, QColor(0, 255, 0));
        QCOMPARE(rect.points, (QList<QPointF>{{0, 0}, {3, 2}}));
        QCOMPARE(rect.font_size, 24);
        QCOMPARE(rect.filled, false);
        QVERIFY(!recent::load_capture("0002-new"));
    }
};

QTEST_MAIN(TestCaptureStore)
#include "test_capture_store.moc"
