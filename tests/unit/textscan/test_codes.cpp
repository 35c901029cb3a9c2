// QR and bar codes drawn by the test with zxing's own writer, read back from a picture.
#include "textscan/codes.h"

#include <QPainter>
#include <QtTest>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

using namespace glimbrel::textscan;

namespace {

// `text` as a code of `format`, drawn at (x, y) into a larger screenshot-like picture.
QImage picture_with(ZXing::BarcodeFormat format, const std::wstring& text, QSize code_size) {
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format)
                                        .setMargin(4)
                                        .setEncoding(ZXing::CharacterSet::UTF8)
                                        .encode(text, code_size.width(), code_size.height());
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawText(20, 30, QStringLiteral("Scan to open the page"));
    painter.fillRect(QRect(QPoint(150, 60), code_size), Qt::white);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            if (matrix.get(x, y))
                painter.fillRect(150 + x, 60 + y, 1, 1, Qt::black);
    return image;
}

} // namespace

class TestCodes : public QObject {
    Q_OBJECT

  private slots:
    void reads_the_content_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::newRow("qr link") << int(ZXing::BarcodeFormat::QRCode) << "https://example.org/a?b=1"
                                 << QSize(200, 200);
        QTest::newRow("qr utf-8") << int(ZXing::BarcodeFormat::QRCode)
                                  << QString::fromUtf8("Grüße, 東京") << QSize(200, 200);
        QTest::newRow("ean-13") << int(ZXing::BarcodeFormat::EAN13) << "4006381333931"
                                << QSize(300, 100);
    }

    void reads_the_content() {
        QFETCH(int, format);
        QFETCH(QString, text);
        QFETCH(QSize, size);
        const std::vector<Code> codes =
            read_codes(picture_with(ZXing::BarcodeFormat(format), text.toStdWString(), size));
        QCOMPARE(codes.size(), std::size_t(1));
        QCOMPARE(codes[0].text, text);
        QVERIFY(QRect(QPoint(150, 60), size).intersects(codes[0].box));
    }

    void a_picture_without_codes_gives_none() {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QVERIFY(read_codes(image).empty());
        QVERIFY(read_codes(QImage()).empty());
    }

    void only_web_links_open_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.org/x" << true;
        QTest::newRow("http caps") << "HTTP://example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp with a host") << "ftp://example.org/x" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("wifi") << "WIFI:S:home;T:WPA;P:secret;;" << false;
        QTest::newRow("plain text") << "hello world" << false;
    }

    void only_web_links_open() {
        QFETCH(QString, text);
        QFETCH(bool, opens);
        QCOMPARE(is_web_link(text), opens);
    }
};

QTEST_MAIN(TestCodes)
#include "test_codes.moc"
