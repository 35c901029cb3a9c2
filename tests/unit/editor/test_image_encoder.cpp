// The PNG writer keeps every pixel of pictures that stress each row filter, writes an alpha
// channel only when needed, and its bands compressed apart join into one valid stream.
#include "editor/image_encoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

using glimbrel::editor::PngFilter;
using glimbrel::editor::PngOptions;

namespace {

// Mixed is built from Noise, Gradient and Text by recursion in paint(); Flat is used only by
// itself.
enum class Pattern { Flat, Gradient, Noise, Text, Mixed };

// Noise, gradient and text each favour another filter, so a mix makes Adaptive switch.
void paint(QImage& image, Pattern pattern, QRect area) {
    if (pattern == Pattern::Mixed) {
        // With 503 rows, third is 167: noise takes rows 0 to 166, gradient 167 to 335 and text 336
        // to 502, so the middle band absorbs the remainder. The lower bound of 1 keeps third from
        // becoming 0 for areas under three rows.
        const int third = std::max(1, area.height() / 3);
        paint(image, Pattern::Noise, area.adjusted(0, 0, 0, third - area.height()));
        paint(image, Pattern::Gradient, area.adjusted(0, third, 0, -third));
        paint(image, Pattern::Text, area.adjusted(0, area.height() - third, 0, 0));
        return;
    }
    if (pattern == Pattern::Noise) {
        // The fixed seed gives the same noise on every run, so a failure can be repeated. Alpha is
        // forced to 255 below because the raw random value would fill that byte too.
        QRandomGenerator rng(7);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                image.setPixel(x, y, rng.generate() | 0xff000000);
        return;
    }
    // Created only after the Mixed and Noise branches have returned: an image can have one active
    // painter at a time, and the recursive calls for Mixed make their own.
    QPainter p(&image);
    if (pattern == Pattern::Flat) {
        p.fillRect(area, QColor(40, 90, 160));
    } else if (pattern == Pattern::Gradient) {
        QLinearGradient gradient(area.topLeft(), area.bottomRight());
        gradient.setColorAt(0, QColor(250, 10, 90));
        gradient.setColorAt(1, QColor(5, 200, 240));
        p.fillRect(area, gradient);
    } else {
        p.fillRect(area, Qt::white);
        p.setPen(Qt::black);
        // The first baseline is 12 pixels down, so an area of 13 rows or fewer stays plain white,
        // and the 23 rows of the small size hold a single line of text.
        for (int y = area.top() + 12; y < area.bottom(); y += 14)
            p.drawText(area.left() + 2, y, QStringLiteral("drwxr-xr-x 2 root root 4096 a.png"));
    }
}

// Pictures are always painted opaque first. ARGB32 is not premultiplied, so the translucent pass
// can then replace alpha without touching the colour values.
QImage picture(Pattern pattern, QSize size, bool translucent) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    paint(image, pattern, image.rect());
    if (translucent)
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // Alpha changes along both axes and wraps: x = 0, y = 0 gives 0, x = 1 gives 13,
                // and x = 20 gives 260 % 256 = 4. The picture therefore mixes fully transparent
                // with partly transparent pixels.
                image.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), (x * 13 + y * 5) % 256));
            }
    return image;
}

} // namespace

// The table in round_trip_data() varies content, size, pixel format, filter and thread count.
// round_trip() encodes each row's picture and lets Qt's own PNG reader judge the result, so the
// encoder is checked against an independent decoder.
class TestImageEncoder : public QObject {
    Q_OBJECT

  private slots:
    void round_trip_data() {
        QTest::addColumn<Pattern>("pattern");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<PngFilter>("filter");
        QTest::addColumn<int>("threads");
        const auto rgb32 = QImage::Format_RGB32;
        const auto argb32 = QImage::Format_ARGB32;
        const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
        const QSize small(437, 23);
        // Takes the filter from a default-constructed PngOptions, so this row follows the default
        // if it changes.
        QTest::newRow("flat, default filter")
            << Pattern::Flat << small << rgb32 << false << PngOptions().filter << 1;
        QTest::newRow("gradient, none, 4 bands")
            << Pattern::Gradient << QSize(437, 300) << rgb32 << false << PngFilter::None << 4;
        QTest::newRow("noise, sub, 3 bands")
            << Pattern::Noise << QSize(437, 400) << rgb32 << false << PngFilter::Sub << 3;
        QTest::newRow("gradient, up, 5 bands")
            << Pattern::Gradient << QSize(437, 700) << rgb32 << false << PngFilter::Up << 5;
        QTest::newRow("noise, average, 2 bands")
            << Pattern::Noise << QSize(437, 130) << rgb32 << false << PngFilter::Average << 2;
        QTest::newRow("text, paeth, 2 bands")
            << Pattern::Text << QSize(437, 130) << rgb32 << false << PngFilter::Paeth << 2;
        // 7 bands of 503 rows do not divide evenly.
        QTest::newRow("mixed, adaptive, 7 uneven bands")
            << Pattern::Mixed << QSize(1001, 503) << rgb32 << false << PngFilter::Adaptive << 7;
        QTest::newRow("mixed, translucent ARGB32, adaptive, 3 bands")
            << Pattern::Mixed << QSize(437, 400) << argb32 << true << PngFilter::Adaptive << 3;
        QTest::newRow("translucent premultiplied")
            << Pattern::Gradient << small << premultiplied << true << PngFilter::Up << 1;
        // The format has an alpha channel but no pixel uses it. The decoded image must then have
        // none, so looking at the format alone would not be enough to pass.
        QTest::newRow("opaque premultiplied")
            << Pattern::Text << small << premultiplied << false << PngFilter::Up << 1;
        QTest::newRow("RGB888") << Pattern::Noise << small << QImage::Format_RGB888 << false
                                << PngFilter::Paeth << 1;
        // Fewer pixels than a filter looks back.
        QTest::newRow("one pixel wide, tall, adaptive, 8 bands")
            << Pattern::Mixed << QSize(1, 2000) << rgb32 << false << PngFilter::Adaptive << 8;
        // Four threads are asked for a single row, so there are fewer rows than threads to share
        // them.
        QTest::newRow("one row, adaptive")
            << Pattern::Noise << QSize(999, 1) << argb32 << true << PngFilter::Adaptive << 4;
        QTest::newRow("odd width, paeth, 2 bands")
            << Pattern::Mixed << QSize(3, 200) << argb32 << true << PngFilter::Paeth << 2;
    }
    void round_trip() {
        QFETCH(Pattern, pattern);
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(bool, translucent);
        QFETCH(PngFilter, filter);
        QFETCH(int, threads);
        // Painting happens in ARGB32 and the conversion comes last, so paint() and picture() need
        // not know the format under test.
        const QImage input = picture(pattern, size, translucent).convertToFormat(format);
        PngOptions options;
        options.filter = filter;
        options.threads = threads;
        const QByteArray bytes = glimbrel::editor::encode_png(input, options);
        QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        QBuffer buffer;
        buffer.setData(bytes);
        // Naming the format makes the reader use its PNG handler. It opens the buffer itself, and
        // its error string explains a rejected stream.
        QImageReader reader(&buffer, "PNG");
        const QImage decoded = reader.read();
        QVERIFY2(!decoded.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(decoded.size(), size);
        // The translucent column doubles as the expected result: alpha must survive where the
        // picture has it and be left out where it does not.
        QCOMPARE(decoded.hasAlphaChannel(), translucent);
        // Image equality includes the pixel format, so both sides are brought to ARGB32 first and
        // only the pixels decide.
        QCOMPARE(decoded.convertToFormat(QImage::Format_ARGB32),
                 input.convertToFormat(QImage::Format_ARGB32));
    }

    // Save and upload pass every PNG through here; other formats go to Qt's writers.
    void encode_image_by_format() {
        const QImage input = picture(Pattern::Mixed, {120, 90}, false);
        const QByteArray png = glimbrel::editor::encode_image(input, "png");
        // The input needs no conversion here because picture() already returns ARGB32.
        QCOMPARE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32), input);
        // JPEG loses detail, so only the start marker and the size are compared, not the pixels.
        const QByteArray jpeg = glimbrel::editor::encode_image(input, "JPEG", 90);
        QVERIFY(jpeg.startsWith("\xff\xd8"));
        QCOMPARE(QImage::fromData(jpeg, "JPEG").size(), input.size());
        // A null image yields empty bytes, which is how a caller can tell that there was nothing
        // to encode.
        QVERIFY(glimbrel::editor::encode_png(QImage()).isEmpty());
    }
};

QTEST_MAIN(TestImageEncoder)
#include "test_image_encoder.moc"
