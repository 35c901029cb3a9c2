// The clipboard image as another program reads it: opaque, over black, without the frame;
// offered in every image type the toolkit offers, each with the same pixels.
#include "canvas_test_bed.h"
#include "clipboard_paste.h"
#include "editor/image_export.h"
#include "test_profile.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

using glimbrel::editor::AnnotationCanvas;
using glimbrel::test::paste;

namespace {

// A picture whose every pixel differs from its neighbours.
QImage busy_picture() {
    QImage image(301, 157, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
    return image;
}

} // namespace

class TestCanvasClipboard : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;
  private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    // Programs find the types they know, as for any picture the toolkit puts there.
    void the_copy_offers_the_usual_image_types() {
        const QImage picture = busy_picture();
        QGuiApplication::clipboard()->setImage(picture);
        const QByteArray usual = paste("TARGETS");
        QVERIFY(usual.contains("image/png"));
        QVERIFY(glimbrel::editor::copy_image_to_clipboard(picture));
        QCOMPARE(paste("TARGETS"), usual);
    }

    // Read at once and again once the copy is kept compressed, in this process too.
    void another_program_pastes_the_same_pixels_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << "image/png" << QByteArray("PNG");
        QTest::newRow("bmp") << "image/bmp" << QByteArray("BMP");
        QTest::newRow("ppm") << "image/ppm" << QByteArray("PPM");
    }
    void another_program_pastes_the_same_pixels() {
        QFETCH(QString, target);
        QFETCH(QByteArray, format);
        const QImage picture = busy_picture();
        QVERIFY(glimbrel::editor::copy_image_to_clipboard(picture));
        for (int read = 0; read < 2; ++read) {
            const QImage pasted = QImage::fromData(paste(target), format.constData());
            QCOMPARE(pasted.convertToFormat(QImage::Format_RGB32), picture);
            QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                     picture);
            QTest::qWait(300);
        }
    }

    void another_program_reads_an_opaque_image() {
        QImage screenshot(80, 60, QImage::Format_ARGB32);
        screenshot.fill(Qt::transparent);
        for (int y = 0; y < 60; ++y)
            for (int x = 40; x < 80; ++x)
                screenshot.setPixel(x, y, qRgb(200, 100, 50));
        AnnotationCanvas canvas(QPixmap::fromImage(screenshot));
        canvas.annotations.emplace_back("blur", Qt::blue, 6, QList<QPointF>{{10, 10}, {30, 30}});
        canvas.select(0);
        QVERIFY(canvas.copy_to_clipboard());
        QCOMPARE(canvas.selected_index(), -1);

        const QImage image = QImage::fromData(paste("image/png"), "PNG");
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(80, 60));
        QVERIFY(!image.hasAlphaChannel());
        QCOMPARE(image.pixel(5, 30), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(10, 10), qRgb(0, 0, 0)); // no handle where "tl" would be
        QCOMPARE(image.pixel(70, 30), qRgb(200, 100, 50));
    }
};

QTEST_MAIN(TestCanvasClipboard)
#include "test_canvas_clipboard.moc"
