// "glimbrel capture text": the user drags over text on the desktop and finds it on the
// clipboard, no editor in between.
#include "e2e_process.h"
#include "test_profile.h"
#include "text_pictures.h"

#include <QLabel>
#include <QProcess>
#include <QTest>

using namespace glimbrel;

// Shows a picture of known text in a real window, starts the program with its text capture command
// and drags over the picture with xdotool. What then arrives on the clipboard is read with xclip
// and compared with the drawn lines. Each step polls for the effect of the one before, as the
// program runs in its own process.
class TestE2eCaptureText : public QObject {
    Q_OBJECT

    test::TestProfile profile;
    QProcess app;

  private slots:
    // Qt Test runs this after a failed check too, which leaves the test function early with the
    // program still running.
    void cleanup() {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    }

    void the_dragged_area_s_text_reaches_the_clipboard() {
        const QStringList lines = {"Release notes for version 2.1",
                                   "Fixed the upload of large pictures",
                                   "Faster start on slow disks"};
        const test::TextPicture picture = test::draw_text(lines, "DejaVu Sans", 15, test::LIGHT);
        QLabel shown;
        // Without a frame the picture itself starts at 200,150, which the drag below relies on.
        shown.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        shown.setPixmap(QPixmap::fromImage(picture.image));
        shown.setFixedSize(picture.image.size());
        shown.move(200, 150);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        // Emptied first, so that any text found later was copied during this run.
        test::run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});

        app.setProcessChannelMode(QProcess::ForwardedChannels);
        test::skip_first_run_welcome();
        app.start(GLIMBREL_BINARY, {"capture", "text"});
        QVERIFY2(test::poll(20000, test::overlay_shown), "no overlay");
        // Four pixels inside each edge: the drag starts at 204,154.
        const QRect area = QRect(QPoint(200, 150), picture.image.size()).adjusted(4, 4, -4, -4);
        test::run("xdotool",
                  {"mousemove", QString::number(area.left()), QString::number(area.top()),
                   "mousedown", "1", "mousemove", QString::number(area.center().x()),
                   QString::number(area.center().y()), "mousemove", QString::number(area.right()),
                   QString::number(area.bottom()), "mouseup", "1"});
        const QString expected = lines.join('\n');
        const QString copied =
            test::poll(20000, []() -> std::optional<QString> {
                const QString text = test::run("xclip", {"-selection", "clipboard", "-o"});
                return text.isEmpty() ? std::nullopt : std::optional(text.trimmed());
            }).value_or(QString());
        // Of 91 expected characters, line breaks included, one wrong is about 1.1% and passes; two
        // are 2.2% and fail.
        QVERIFY2(test::character_error_rate(expected, copied) <= 0.02, qPrintable(copied));
        QVERIFY(!test::overlay_shown());
    }
};

QTEST_MAIN(TestE2eCaptureText)
#include "test_e2e_capture_text.moc"
