// Text read from pictures the test draws: the words, their lines and the errors a user meets.
#include "text_pictures.h"
#include "textscan/codes.h"
#include "textscan/ocr.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace glimbrel;
using namespace glimbrel::textscan;

namespace {

QByteArray mapped_files() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

const QStringList PROSE = {
    QStringLiteral("The quick brown fox jumps over the lazy dog."),
    QStringLiteral("Build 4127 finished in 38 seconds, 2 warnings."),
    QStringLiteral("Open Settings and choose the upload server."),
};

// Screen text drawn without noise: more than one wrong character in fifty is a fault.
constexpr double MAX_ERROR_RATE = 0.02;

} // namespace

class TestTextRecognition : public QObject {
    Q_OBJECT

  private slots:
    // The readers' libraries stay out of the process until the first reading (a tray program
    // that never reads text does not carry them); it runs first, before any reading here.
    void readers_load_on_the_first_reading() {
        QVERIFY(!mapped_files().contains("libtesseract"));
        QVERIFY(!mapped_files().contains("libZXing"));
        QVERIFY(read_codes(QImage(8, 8, QImage::Format_RGB32)).empty());
        QVERIFY(mapped_files().contains("libtesseract"));
        QVERIFY(mapped_files().contains("libZXing"));
        QVERIFY(code_reading_unavailable().isEmpty());
    }

    // A copy of the program that finds no readers' library says so for codes and text,
    // instead of reporting a picture with nothing to read.
    void missing_readers_library_is_told() {
        if (qEnvironmentVariableIsSet("READERS_COPY")) {
            QVERIFY(code_reading_unavailable().contains("libglimbrel_readers.so"));
            QVERIFY(recognize(QImage(8, 8, QImage::Format_RGB32), QStringLiteral("eng"))
                        .error.contains("Reinstall"));
            return;
        }
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("test_text_recognition"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("READERS_COPY"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(copy, {QStringLiteral("missing_readers_library_is_told")});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
    }

    void reads_lines_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixel_size");
        QTest::addColumn<bool>("dark");
        QTest::newRow("sans 13 light") << "DejaVu Sans" << 13 << false;
        QTest::newRow("sans 13 dark") << "DejaVu Sans" << 13 << true;
        QTest::newRow("mono 14 dark") << "DejaVu Sans Mono" << 14 << true;
        QTest::newRow("serif 16 light") << "Liberation Serif" << 16 << false;
        QTest::newRow("sans 24 light") << "Liberation Sans" << 24 << false;
        QTest::newRow("mono 11 light") << "Liberation Mono" << 11 << false;
    }

    // The words come back in their lines, with boxes on the words drawn there.
    void reads_lines() {
        QFETCH(QString, family);
        QFETCH(int, pixel_size);
        QFETCH(bool, dark);
        const test::TextPicture picture =
            test::draw_text(PROSE, family, pixel_size, dark ? test::DARK : test::LIGHT);
        const Recognition read = recognize(picture.image, QStringLiteral("eng"));
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        const QString expected = PROSE.join(QLatin1Char('\n'));
        const double rate = test::character_error_rate(expected, read.text);
        QVERIFY2(rate <= MAX_ERROR_RATE,
                 qPrintable(QStringLiteral("error rate %1 in:\n%2").arg(rate).arg(read.text)));
        QCOMPARE(read.text.count(QLatin1Char('\n')), PROSE.size() - 1);
        for (const Word& word : read.words) {
            const QRect line = picture.line_boxes[word.line].adjusted(-2, -2, 2, 2);
            QVERIFY2(line.contains(word.box), qPrintable(word.text));
        }
    }

    void without_language_data_the_message_names_the_package() {
        QTemporaryDir empty;
        qputenv("TESSDATA_PREFIX", empty.path().toUtf8());
        const Recognition read =
            recognize(test::draw_text(PROSE, "DejaVu Sans", 16, test::LIGHT).image, "eng");
        qunsetenv("TESSDATA_PREFIX");
        QVERIFY(read.words.empty());
        QVERIFY2(read.error.contains(QLatin1String("tesseract-ocr-eng")), qPrintable(read.error));
        QVERIFY(read.error.contains(empty.path()));
    }

    void languages_are_the_installed_ones() {
        QVERIFY(installed_languages().contains(QLatin1String("eng")));
        QVERIFY(!installed_languages().contains(QLatin1String("osd")));
        QCOMPARE(usable_language(QStringLiteral("xx-not-installed")), QStringLiteral("eng"));
    }

    void a_cancelled_read_returns_nothing() {
        OcrControl control;
        control.cancel = true;
        const Recognition read = recognize(
            test::draw_text(PROSE, "DejaVu Sans", 16, test::LIGHT).image, "eng", &control);
        QVERIFY(read.cancelled);
        QVERIFY(read.words.empty());
        // Stopped before any text was read.
        QCOMPARE(control.percent.load(), 0);
        QVERIFY(read.error.isEmpty());
    }
};

QTEST_MAIN(TestTextRecognition)
#include "test_text_recognition.moc"
