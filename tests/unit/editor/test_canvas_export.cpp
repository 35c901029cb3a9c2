// Exports to bytes and files: composited over black, never with the selection frame, and
// holding an annotation that is being dragged at its present place.
#include "canvas_test_bed.h"
#include "pointer.h"

#include "test_profile.h"

#include <QFile>
#include <QTest>

using glimbrel::editor::Annotation;
using glimbrel::editor::AnnotationCanvas;

namespace {

const QColor BLUE(0, 0, 200);

// Left half fully transparent, right half opaque grey.
QPixmap half_transparent() {
    // The format needs an alpha channel, or the left half could not be transparent. qRgb below
    // sets alpha to 255, so the right half is opaque.
    QImage image(120, 80, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 80; ++y)
        for (int x = 60; x < 120; ++x)
            image.setPixel(x, y, qRgb(128, 128, 128));
    return QPixmap::fromImage(image);
}

enum class Export { Bytes, PngFile, JpegFile };

// Returns the export as decoded again from its bytes or file, so the tests see what a reader of it
// would see. A failed save gives a null image, which callers have to check before they read
// pixels.
QImage exported(AnnotationCanvas& canvas, Export kind) {
    if (kind == Export::Bytes)
        return QImage::fromData(canvas.render_to_bytes("PNG"));
    const auto dir = glimbrel::test::scratch_dir("export");
    const bool jpeg = kind == Export::JpegFile;
    const QString path = QString::fromStdString((dir / (jpeg ? "out.jpg" : "out.png")).string());
    // JPEG is saved at quality 95 to keep its losses within the tolerance of the rows; -1 leaves
    // the quality to Qt's default.
    if (!canvas.save_to_file(path, jpeg ? "JPEG" : "PNG", jpeg ? 95 : -1))
        return {};
    return QImage(path);
}

// Compares each colour channel by itself and also demands that `a` is fully opaque. The exported
// pixel therefore has to be the first argument; the alpha of `b` is not looked at.
bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && qAlpha(a) == 255;
}

} // namespace

class TestCanvasExport : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;

    // Kept outside the private slots, since QtTest would run a slot of this kind as a test. PNG is
    // lossless and has to match exactly, while JPEG may differ by up to 8 in each channel.
    void add_export_rows() {
        QTest::addColumn<Export>("kind");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("bytes") << Export::Bytes << 0;
        QTest::newRow("PNG file") << Export::PngFile << 0;
        QTest::newRow("JPEG file") << Export::JpegFile << 8;
    }

  private slots:
    void initTestCase() { glimbrel::test::use_annotation_fonts(); }

    // QtTest finds the rows of a test by its name with "_data" added, so each test has its own
    // function that calls the shared one.
    void composited_over_black_without_selection_data() { add_export_rows(); }
    void composited_over_black_without_selection() {
        QFETCH(Export, kind);
        QFETCH(int, tolerance);
        AnnotationCanvas canvas(half_transparent());
        // A blur over black and grey paints only its own soft edge; its frame and handles
        // would show as blue and white.
        canvas.annotations.emplace_back("blur", BLUE, 6, QList<QPointF>{{20, 20}, {100, 60}});
        // The selection is what would bring the frame and handles into the picture.
        canvas.select(0);
        const QImage image = exported(canvas, kind);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(120, 80));
        // Exporting drops the selection for good; it is not put back afterwards.
        QCOMPARE(canvas.selected_index(), -1);
        // Both points lie outside the blur, which spans x = 20 to 100, and far from the border at
        // x = 60 where it softens. The transparent half has to come out as opaque black.
        QVERIFY(near(image.pixel(5, 40), qRgb(0, 0, 0), tolerance));
        QVERIFY(near(image.pixel(115, 40), qRgb(128, 128, 128), tolerance));
        // Where the "tl" handle and the frame would be.
        QVERIFY(near(image.pixel(20, 20), qRgb(0, 0, 0), tolerance));
        QVERIFY(near(image.pixel(12, 40), qRgb(0, 0, 0), tolerance));
    }

    void export_during_a_drag_holds_the_present_place_data() { add_export_rows(); }
    void export_during_a_drag_holds_the_present_place() {
        QFETCH(Export, kind);
        QFETCH(int, tolerance);
        AnnotationCanvas canvas(glimbrel::test::solid_pixmap(120, 80, Qt::black));
        canvas.annotations.emplace_back("rect", BLUE, 6, QList<QPointF>{{10, 10}, {40, 40}},
                                        QString(), 24, 0, true);
        // Picked up by its left edge and carried, the button still held.
        glimbrel::test::Pointer pointer(canvas);
        pointer.press({10, 25});
        // Paints once while the box is held, so that the export is tried on a canvas that has
        // already drawn itself in the middle of a drag.
        glimbrel::test::painted(canvas);
        pointer.move({40, 35});
        pointer.move({70, 45});
        // The pointer went from (10, 25) to (70, 45), so both points move by (60, 20): (10, 10)
        // becomes (70, 30) and (40, 40) becomes (100, 60).
        QCOMPARE(canvas.annotations[0].points, (QList<QPointF>{{70, 30}, {100, 60}}));
        const QImage image = exported(canvas, kind);
        QVERIFY(!image.isNull());
        // The centre of the old place has to be empty and the centre of the new one blue. Blue is
        // 200 in the box, so the limit of 150 leaves room for JPEG losses.
        QVERIFY(near(image.pixel(25, 25), qRgb(0, 0, 0), tolerance));
        QVERIFY(qBlue(image.pixel(85, 45)) > 150);
    }

    // The reason is the system's, for the warning box (as root, only a plain file where the
    // folder should be stops a write).
    void save_reports_failure_and_logs_it_data() {
        QTest::addColumn<bool>("plain_file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << false << "No such file or directory";
        QTest::newRow("a file in the folder's place") << true << "Not a directory";
    }
    void save_reports_failure_and_logs_it() {
        QFETCH(bool, plain_file);
        glimbrel::test::CanvasLogCapture log;
        AnnotationCanvas canvas(glimbrel::test::solid_pixmap(20, 20, Qt::gray));
        const auto dir = glimbrel::test::scratch_dir("unwritable");
        if (plain_file)
            QFile(QString::fromStdString((dir / "folder").string())).open(QIODevice::WriteOnly);
        const QString path = QString::fromStdString((dir / "folder" / "out.png").string());
        const auto write = canvas.save_to_file(path);
        QVERIFY(!write);
        QTEST(write.error, "reason");
        QVERIFY(!QFile::exists(path));
        QVERIFY(log.contains("Could not save"));
    }

    void empty_screenshot_exports_nothing() {
        glimbrel::test::CanvasLogCapture log;
        // Braces are needed here: with parentheses the line would declare a function. A null
        // pixmap makes each way of exporting report an empty result instead of failing hard.
        AnnotationCanvas canvas{QPixmap()};
        QVERIFY(canvas.render_image().isNull());
        QVERIFY(canvas.render_to_bytes().isEmpty());
        QVERIFY(!canvas.copy_to_clipboard());
        QVERIFY(log.contains("_render returned null pixmap"));
    }
};

QTEST_MAIN(TestCanvasExport)
#include "test_canvas_export.moc"
