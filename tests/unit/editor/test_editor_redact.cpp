// The editor's readings of its picture, driven through its buttons: "Redact" hides every
// secret with an opaque box in one undo step and lists what it found, "Text from picture"
// copies the text, and an upload with unreviewed boxes asks once.
#include "editor/editor_window.h"
#include "editor/found_panel.h"
#include "editor/picture_scan.h"
#include "editor_test_bed.h"
#include "text_pictures.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace glimbrel;
using namespace glimbrel::editor;

namespace {

const QStringList TERMINAL = {
    "user@build:~$ cat deploy.env",
    "DEPLOY_TOKEN=ghp_16C7e42F292c6912E7710c838347Ae178B4a",
    "ADMIN_MAIL=jane.doe@example.com",
    "Deployment finished without errors",
};

QPushButton* button(QWidget& window, const QString& text) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// A server on a closed loopback port: an upload, once it goes, fails at once.
settings::Record closed_server() {
    settings::Record record = settings::default_settings();
    record["upload_servers"].push_back({{"id", "closed"},
                                        {"name", "Closed"},
                                        {"type", "http"},
                                        {"upload_url", "http://127.0.0.1:9/upload"},
                                        {"field_name", "file"},
                                        {"response_url_key", "url"}});
    record["active_server_id"] = "closed";
    return record;
}

// Answers the next question box with `answer` as soon as it shows, keeping its text.
void answer_next_question(QObject* owner, QMessageBox::StandardButton answer, QString* asked) {
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *asked = box->text();
            poll->deleteLater();
            box->button(answer)->click();
        }
    });
    poll->start(20);
}

// Clicks "Redact" and waits for its boxes.
void redact(EditorWindow& editor) {
    QSignalSpy found(editor.picture_scan(), &PictureScan::secrets_found);
    QTest::mouseClick(button(editor, "Redact"), Qt::LeftButton);
    QVERIFY(found.wait(20000));
}

} // namespace

class TestEditorRedact : public QObject {
    Q_OBJECT

    test::TextPicture _picture =
        test::draw_text(TERMINAL, "DejaVu Sans Mono", 14, test::DARK, QSize(640, 200));

  private slots:
    // Opaque boxes over both secrets, nothing of the text left below them in the export;
    // one undo takes them all away.
    void redact_hides_the_secrets_in_one_step() {
        auto editor = test::shown_editor(QPixmap::fromImage(_picture.image));
        redact(*editor);
        AnnotationCanvas& canvas = *editor->canvas;
        QCOMPARE(canvas.annotations.size(), std::size_t(2));
        QCOMPARE(editor->found_panel()->summary(), QStringLiteral("2 found: 1 e-mail, 1 token"));

        const QImage exported = canvas.render_image();
        for (const QString& secret : {QStringLiteral("ghp_16C7e42F292c6912E7710c838347Ae178B4a"),
                                      QStringLiteral("jane.doe@example.com")}) {
            const int line = TERMINAL.indexOf(
                *std::find_if(TERMINAL.begin(), TERMINAL.end(),
                              [&](const QString& l) { return l.contains(secret); }));
            const QRect ink = _picture.box_of(line, secret).adjusted(-1, 1, 1, -1);
            const QRgb first = exported.pixel(ink.topLeft());
            for (int y = ink.top(); y <= ink.bottom(); ++y)
                for (int x = ink.left(); x <= ink.right(); ++x)
                    QVERIFY2(
                        exported.pixel(x, y) == first,
                        qPrintable(QStringLiteral("%1: trace at %2,%3").arg(secret).arg(x).arg(y)));
        }
        // The plain line stays as it was.
        const QRect plain = _picture.line_boxes[3];
        QCOMPARE(exported.copy(plain), _picture.image.copy(plain));

        canvas.undo();
        QVERIFY(canvas.annotations.empty());
    }

    void each_box_can_be_removed() {
        auto editor = test::shown_editor(QPixmap::fromImage(_picture.image));
        redact(*editor);
        editor->canvas->select(0);
        QTest::keyClick(editor->canvas, Qt::Key_Delete);
        QCOMPARE(editor->canvas->annotations.size(), std::size_t(1));
    }

    // The button and its key, free of the editor's other Ctrl+Shift keys.
    void text_from_picture_copies_the_lines_data() {
        QTest::addColumn<bool>("by_key");
        QTest::newRow("button") << false;
        QTest::newRow("Ctrl+Shift+O") << true;
    }
    void text_from_picture_copies_the_lines() {
        QFETCH(bool, by_key);
        auto editor = test::shown_editor(QPixmap::fromImage(_picture.image));
        QSignalSpy read(editor->picture_scan(), &PictureScan::text_read);
        QPushButton* reading = button(*editor, "Text from picture");
        if (by_key)
            QTest::keySequence(editor.get(), QKeySequence("Ctrl+Shift+O"));
        else
            QTest::mouseClick(reading, Qt::LeftButton);
        QVERIFY(read.wait(20000));
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied.count('\n'), TERMINAL.size() - 1);
        QVERIFY2(test::character_error_rate(TERMINAL.join('\n'), copied) <= 0.05,
                 qPrintable(copied));
    }

    // With "Redact before every upload" the boxes are placed before anything is sent; the
    // question about them comes next.
    void redact_before_every_upload() {
        auto editor = test::shown_editor(QPixmap::fromImage(_picture.image));
        settings::Record record = closed_server();
        record["redact_before_upload"] = true;
        QString asked;
        QSignalSpy found(editor->picture_scan(), &PictureScan::secrets_found);
        QSignalSpy uploads(editor.get(), &EditorWindow::upload_finished);
        answer_next_question(editor.get(), QMessageBox::Yes, &asked);
        editor->start_upload(record);
        QVERIFY(uploads.wait(20000));
        QVERIFY2(asked.contains("(2)"), qPrintable(asked));
        QCOMPARE(found.count(), 1);
        QCOMPARE(editor->canvas->annotations.size(), std::size_t(2));
    }

    // The first upload with unreviewed boxes asks; cancelling keeps the picture here, and
    // the next upload does not ask again.
    void upload_asks_once_about_unreviewed_boxes() {
        auto editor = test::shown_editor(QPixmap::fromImage(_picture.image));
        redact(*editor);
        QString asked;
        answer_next_question(editor.get(), QMessageBox::Cancel, &asked);
        const settings::Record record = closed_server();
        QSignalSpy uploads(editor.get(), &EditorWindow::upload_finished);
        editor->start_upload(record);
        QVERIFY2(asked.contains("(2)"), qPrintable(asked));
        QVERIFY(editor->found_panel()->isHidden());
        QCOMPARE(uploads.count(), 0);
        // Asked once: the second upload goes ahead without a question.
        editor->start_upload(record);
        QVERIFY(uploads.wait(20000));
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestEditorRedact)
#include "test_editor_redact.moc"
