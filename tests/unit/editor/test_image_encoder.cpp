// The PNG writer keeps every pixel of pictures that stress each row filter, writes an alpha
// channel only when needed, and its bands compressed apart join into one valid stream whose
// bytes do not depend on how many threads wrote it.
#include "editor/adler32.h"
#include "editor/image_encoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <zlib.h>

using glimbrel::editor::PngFilter;
using glimbrel::editor::PngOptions;

namespace {

// Flat is painted when a row asks for it, while Mixed is a recipe that paint resolves into the
// three busier patterns.
enum class Pattern { Flat, Gradient, Noise, Text, Mixed };

// Noise, gradient and text each favour another filter, so a mix makes Adaptive switch.
void paint(QImage& image, Pattern pattern, QRect area) {
    // Noise goes on top, gradient in the middle and text at the bottom. For a height of 400, third
    // is 133: noise gets 133 rows, text gets 133, and the gradient takes the remaining 134, so no
    // row is left unpainted when the height does not divide by three.
    if (pattern == Pattern::Mixed) {
        const int third = std::max(1, area.height() / 3);
        paint(image, Pattern::Noise, area.adjusted(0, 0, 0, third - area.height()));
        paint(image, Pattern::Gradient, area.adjusted(0, third, 0, -third));
        paint(image, Pattern::Text, area.adjusted(0, area.height() - third, 0, 0));
        return;
    }
    // The generator is made afresh with a fixed seed, so the same area gets the same noise in
    // every run. Setting the top byte to 0xff keeps the pixels opaque; any alpha is added later by
    // picture.
    if (pattern == Pattern::Noise) {
        QRandomGenerator rng(7);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                image.setPixel(x, y, rng.generate() | 0xff000000);
        return;
    }
    QPainter p(&image);
    if (pattern == Pattern::Flat) {
        p.fillRect(area, QColor(40, 90, 160));
    } else if (pattern == Pattern::Gradient) {
        // Running from corner to corner makes the colour change along both axes, so neighbours to
        // the left and above both differ a little.
        QLinearGradient gradient(area.topLeft(), area.bottomRight());
        gradient.setColorAt(0, QColor(250, 10, 90));
        gradient.setColorAt(1, QColor(5, 200, 240));
        p.fillRect(area, gradient);
    } else {
        p.fillRect(area, Qt::white);
        p.setPen(Qt::black);
        // y is the text baseline, hence the first line sits 12 pixels down. In a picture 23 rows
        // high only the baseline at 12 fits, because the next one, 26, is past the bottom.
        for (int y = area.top() + 12; y < area.bottom(); y += 14)
            p.drawText(area.left() + 2, y, QStringLiteral("drwxr-xr-x 2 root root 4096 a.png"));
    }
}

// Builds the picture in ARGB32, whatever format the test wants, and leaves the conversion to the
// caller. The fill comes first because a new QImage holds uninitialised pixels.
QImage picture(Pattern pattern, QSize size, bool translucent) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    paint(image, pattern, image.rect());
    if (translucent)
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                // Only the alpha is replaced, with a value that wraps at 256: x = 1, y = 0 gives
                // 13, and x = 20, y = 0 gives 260 % 256 = 4. The pixel at the origin becomes fully
                // transparent but keeps its colour, which the encoder must then preserve in ARGB32
                // as well.
                const QRgb c = image.pixel(x, y);
                image.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), (x * 13 + y * 5) % 256));
            }
    return image;
}

// PNG stores its integers with the high byte first. Going through unsigned char stops bytes above
// 127 from being sign-extended. The caller must make sure that four bytes exist at the offset.
std::uint32_t be32(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Checks the file as a strict reader would, apart from Qt's: every chunk's CRC, then the
// IDATs as one zlib stream that ends exactly where the last IDAT does, with a good checksum
// and one filter byte plus the pixel bytes per row.
void check_stream(const QByteArray& png, QSize size, int channels) {
    QByteArray idat;
    // The first chunk follows the 8-byte signature, which round_trip has compared before calling
    // this.
    qsizetype at = 8;
    QByteArray type;
    while (type != "IEND") {
        // Twelve bytes are the least a chunk can take: 4 for the length, 4 for the type and 4 for
        // the CRC. The test comes before the length is read, and the next one before that length
        // is used to reach the data.
        QVERIFY(at + 12 <= png.size());
        const qsizetype length = be32(png, at);
        QVERIFY(at + 12 + length <= png.size());
        type = png.mid(at + 4, 4);
        // A chunk's CRC covers its type and data but not its length field, so it starts at offset
        // 4 and spans length + 4 bytes.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + at + 4),
                                static_cast<uInt>(length + 4));
        QCOMPARE(be32(png, at + 8 + length), static_cast<std::uint32_t>(crc));
        if (type == "IDAT")
            idat += png.mid(at + 8, length);
        at += 12 + length;
    }
    // IEND must be the last thing in the file, with no bytes after it.
    QCOMPARE(at, png.size());
    // For 437 x 23 pixels in 3 channels this is (1311 + 1) * 23 = 30176 bytes, the extra one per
    // row being the filter type.
    const qsizetype expected = (qsizetype(size.width()) * channels + 1) * size.height();
    // The spare byte lets a stream that decodes to too much data show itself: it would write past
    // the expected count instead of stopping exactly at it.
    QByteArray raw(expected + 1, '\0');
    z_stream zs{};
    QCOMPARE(inflateInit(&zs), Z_OK);
    zs.next_in = reinterpret_cast<Bytef*>(idat.data());
    zs.avail_in = static_cast<uInt>(idat.size());
    zs.next_out = reinterpret_cast<Bytef*>(raw.data());
    zs.avail_out = static_cast<uInt>(raw.size());
    // All input and output space is offered at once, so a single call must finish. zlib reports
    // Z_STREAM_END only after the final block has ended and the Adler-32 trailer has matched.
    const int rc = inflate(&zs, Z_FINISH);
    // The counts are copied and the inflater is released before any comparison, since a failing
    // QCOMPARE returns from the function at once and would skip inflateEnd.
    const uLong out = zs.total_out, left = zs.avail_in;
    inflateEnd(&zs);
    QCOMPARE(rc, Z_STREAM_END);
    QCOMPARE(left, uLong(0));
    QCOMPARE(qsizetype(out), expected);
}

} // namespace

class TestImageEncoder : public QObject {
    Q_OBJECT

  private slots:
    void round_trip_data() {
        QTest::addColumn<Pattern>("pattern");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<PngFilter>("filter");
        QTest::addColumn<int>("band_rows");
        QTest::addColumn<int>("level");
        const auto rgb32 = QImage::Format_RGB32;
        const auto argb32 = QImage::Format_ARGB32;
        const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
        const QSize small(437, 23);
        // Taken from the options rather than written as a number, so these rows follow the default
        // if it changes. round_trip compares against the same default.
        const int level = PngOptions().zlib_level;
        QTest::newRow("flat, default filter, one band")
            << Pattern::Flat << small << rgb32 << false << PngOptions().filter << 0 << level;
        QTest::newRow("gradient, none, 4 bands") << Pattern::Gradient << QSize(437, 300) << rgb32
                                                 << false << PngFilter::None << 75 << level;
        QTest::newRow("noise, sub, 3 bands") << Pattern::Noise << QSize(437, 400) << rgb32 << false
                                             << PngFilter::Sub << 134 << level;
        QTest::newRow("gradient, up, 5 bands") << Pattern::Gradient << QSize(437, 700) << rgb32
                                               << false << PngFilter::Up << 140 << level;
        // 130 rows in bands of 65 split evenly, while the noise row above has 400 rows in bands of
        // 134, giving 134, 134 and 132.
        QTest::newRow("noise, average, 2 bands") << Pattern::Noise << QSize(437, 130) << rgb32
                                                 << false << PngFilter::Average << 65 << level;
        QTest::newRow("text, paeth, 2 bands") << Pattern::Text << QSize(437, 130) << rgb32 << false
                                              << PngFilter::Paeth << 65 << level;
        // Bands of 13 rows end inside text lines and across the change of pattern; the last
        // band is shorter.
        QTest::newRow("mixed, adaptive, uneven bands")
            << Pattern::Mixed << QSize(1001, 503) << rgb32 << false << PngFilter::Adaptive << 13
            << level;
        QTest::newRow("mixed, translucent ARGB32, adaptive, 3 bands")
            << Pattern::Mixed << QSize(437, 400) << argb32 << true << PngFilter::Adaptive << 134
            << level;
        QTest::newRow("translucent premultiplied")
            << Pattern::Gradient << small << premultiplied << true << PngFilter::Up << 0 << level;
        // The format can hold alpha but every pixel is opaque, so the file must come out with 3
        // channels. The choice has to depend on the pixels, not on the format alone.
        QTest::newRow("opaque premultiplied")
            << Pattern::Text << small << premultiplied << false << PngFilter::Up << 0 << level;
        QTest::newRow("RGB888") << Pattern::Noise << small << QImage::Format_RGB888 << false
                                << PngFilter::Paeth << 0 << level;
        // Fewer pixels than a filter looks back; a band's 32 KiB of history spans many bands.
        QTest::newRow("one pixel wide, tall, adaptive, bands of 3 rows")
            << Pattern::Mixed << QSize(1, 2000) << rgb32 << false << PngFilter::Adaptive << 3
            << level;
        QTest::newRow("one row, adaptive") << Pattern::Noise << QSize(999, 1) << argb32 << true
                                           << PngFilter::Adaptive << 0 << level;
        // Three pixels of 4 channels make rows of only 12 bytes plus the filter byte.
        QTest::newRow("odd width, paeth, 2 bands") << Pattern::Mixed << QSize(3, 200) << argb32
                                                   << true << PngFilter::Paeth << 100 << level;
        // zlib's own levels: the stream header names the level.
        QTest::newRow("mixed, level 1, bands of one row")
            << Pattern::Mixed << QSize(211, 60) << rgb32 << false << PngFilter::Up << 1 << 1;
        QTest::newRow("mixed, level 9, 4 bands") << Pattern::Mixed << QSize(437, 400) << argb32
                                                 << true << PngFilter::Adaptive << 100 << 9;
    }
    void round_trip() {
        QFETCH(Pattern, pattern);
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(bool, translucent);
        QFETCH(PngFilter, filter);
        QFETCH(int, band_rows);
        QFETCH(int, level);
        // Any rounding from premultiplying happens here, before encoding. The later comparison
        // starts from this converted image, so it measures the encoder alone.
        const QImage input = picture(pattern, size, translucent).convertToFormat(format);
        PngOptions options;
        options.filter = filter;
        options.band_rows = band_rows;
        options.zlib_level = level;
        // Rows that ask for another level also set max_chain to 0; the others run with its
        // default.
        if (level != PngOptions().zlib_level)
            options.max_chain = 0;
        options.threads = 3;
        const QByteArray bytes = glimbrel::editor::encode_png(input, options);
        QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        check_stream(bytes, size, translucent ? 4 : 3);
        // A failed check inside check_stream returns only from that function, so the failure has
        // to be looked up here to stop this one too.
        if (QTest::currentTestFailed())
            return;
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer, "PNG");
        const QImage decoded = reader.read();
        QVERIFY2(!decoded.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(decoded.size(), size);
        QCOMPARE(decoded.hasAlphaChannel(), translucent);
        // Both sides go to one format because QImage's comparison also takes the format into
        // account, and the reader picks its own.
        QCOMPARE(decoded.convertToFormat(QImage::Format_ARGB32),
                 input.convertToFormat(QImage::Format_ARGB32));
    }

    // Threads take bands as they come, in any order; the file must not show it.
    void same_file_on_any_number_of_threads() {
        // 900 rows in bands of 37 make 25 bands, the last with 12 rows, so even 16 threads have
        // more bands than workers.
        const QImage input = picture(Pattern::Mixed, {640, 900}, false);
        PngOptions options;
        options.band_rows = 37;
        options.threads = 1;
        const QByteArray alone = glimbrel::editor::encode_png(input, options);
        // Without this, an encoder that failed each time would pass, since empty results are equal
        // to each other.
        QVERIFY(!alone.isEmpty());
        for (int threads : {2, 5, 16}) {
            options.threads = threads;
            QCOMPARE(glimbrel::editor::encode_png(input, options), alone);
        }
    }

    // Lengths around the 16-byte steps and the span after which the sums are reduced; bytes of
    // 255 give the largest sums.
    void adler32_as_zlib_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("all_255");
        QTest::addColumn<uint>("start");
        // The second start value has 65520 in both halves, the largest remainder modulo 65521, so
        // the sums begin as high as they can. With ten lengths, two fillings and two starts there
        // are 40 rows.
        for (int length : {0, 1, 15, 16, 17, 5551, 5552, 5553, 3 * 5552 + 7, 1 << 20})
            for (bool all_255 : {false, true})
                for (uint start : {1u, 0xfff0fff0u})
                    QTest::addRow("%d bytes%s from %x", length, all_255 ? " of 255" : "", start)
                        << length << all_255 << start;
    }
    void adler32_as_zlib() {
        QFETCH(int, length);
        QFETCH(bool, all_255);
        QFETCH(uint, start);
        // The extra byte makes up for the one skipped below, leaving exactly length bytes to sum.
        // Seeding with the length keeps each row repeatable. Only whole 32-bit words are
        // randomised, so up to three bytes at the end stay 255.
        QByteArray bytes(length + 1, '\xff');
        if (!all_255)
            QRandomGenerator(length).fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                               bytes.size() / 4);
        // One byte in, so that the loads are not aligned.
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + 1;
        QCOMPARE(glimbrel::editor::adler32_update(start, data, length),
                 static_cast<std::uint32_t>(adler32(start, data, static_cast<uInt>(length))));
    }

    // Save and upload pass every PNG through here; other formats go to Qt's writers.
    void encode_image_by_format() {
        const QImage input = picture(Pattern::Mixed, {120, 90}, false);
        const QByteArray png = glimbrel::editor::encode_image(input, "png");
        // The format name is given in lower case here and in upper case for JPEG. PNG must return
        // the exact pixels.
        QCOMPARE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32), input);
        const QByteArray jpeg = glimbrel::editor::encode_image(input, "JPEG", 90);
        // JPEG is lossy, so only its start marker and the decoded size can be compared.
        QVERIFY(jpeg.startsWith("\xff\xd8"));
        QCOMPARE(QImage::fromData(jpeg, "JPEG").size(), input.size());
        // A null image gives empty bytes rather than a file without pixels.
        QVERIFY(glimbrel::editor::encode_png(QImage()).isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so moc's output has to be included after it.
QTEST_MAIN(TestImageEncoder)
#include "test_image_encoder.moc"
