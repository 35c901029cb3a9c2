// The clipboard image as another program reads it: opaque, over black, without the frame.
#include "canvas_test_bed.h"
#include "test_profile.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using glimbrel::editor::AnnotationCanvas;

class TestCanvasClipboard : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;
  private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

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

        // The event loop keeps running, so this process can answer xclip's request.
        QProcess xclip;
        QSignalSpy finished(&xclip, &QProcess::finished);
        xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
        QVERIFY(finished.wait(10000));
        QCOMPARE(xclip.exitCode(), 0);
        const QImage image = QImage::fromData(xclip.readAllStandardOutput(), "PNG");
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
