// The editor window on the offscreen platform with a 1920 x 1040 primary screen: opening size
// and zoom, wheel and key zoom, copy and paste, text entry keys, upload without a server, the
// sign-up nudge's pace and the canvas swap after a crop.
#include "canvas_test_bed.h"
#include "core/build_info.h"
#include "core/settings.h"
#include "editor/editor_dialogs.h"
#include "editor/editor_window.h"
#include "editor/floating_tooltip.h"
#include "editor_test_bed.h"
#include "pointer.h"
#include "test_profile.h"
#include "upload/notification.h"
#include "url_catcher.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

using glimbrel::editor::AnnotationCanvas;
using glimbrel::editor::EditorWindow;
using glimbrel::editor::FloatingToolTip;
using glimbrel::upload::ToastNotification;

namespace {

// Opens inherited members to the tests by naming them again under public, and takes over the base
// constructors so the shared test bed can build a probe exactly as it would build the plain
// window. It adds no behaviour, so what the tests see is EditorWindow itself.
class EditorProbe : public EditorWindow {
  public:
    using EditorWindow::_handle_scroll_zoom;
    using EditorWindow::_upload_config_dlg;
    using EditorWindow::EditorWindow;
};

// Toasts on screen that show `title`.
int toasts_titled(const QString& title) {
    // Counts matching labels, not toasts, and compares the whole text. The title passed in must
    // therefore be exact, and a toast holding the same text in two labels would count twice.
    int count = 0;
    for (ToastNotification* toast : ToastNotification::active_toasts())
        for (const QLabel* label : toast->findChildren<QLabel*>())
            if (label->text() == title)
                ++count;
    return count;
}

// Closing a toast may leave its deletion waiting for the event loop. Sending the DeferredDelete
// events by hand carries that out at once, so the next count starts from nothing. The null
// receiver means waiting deletions of other objects are carried out too.
void close_all_toasts() {
    for (ToastNotification* toast : ToastNotification::active_toasts())
        toast->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The returned pointer owns the window, so each editor goes away when its test ends, even if the
// test has closed it before.
std::unique_ptr<EditorProbe> shown_editor(const QPixmap& image) {
    return glimbrel::test::shown_editor<EditorProbe>(image);
}

// A white picture with a dark-grey square in its middle third.
QPixmap landmark_pixmap(int width, int height) {
    QPixmap pixmap = glimbrel::test::solid_pixmap(width, height, Qt::white);
    QPainter painter(&pixmap);
    // Integer division places the square: for 2400 x 1600 it starts at 800,533 and measures 800 x
    // 533, leaving white on all four sides.
    painter.fillRect(width / 3, height / 3, width / 3, height / 3, QColor(40, 40, 40));
    return pixmap;
}

// An upload outcome as the service reports it, with its suggested next step.
glimbrel::upload::UploadResult
service_result(bool success, const std::string& cta,
               const nlohmann::json& quota = nlohmann::json::object()) {
    // The link and the error text are fixed, because the callers look only at the nudge and the
    // titles. Without a quota argument the result carries an empty JSON object.
    auto result = success ? glimbrel::upload::upload_succeeded("https://example.com/files/a.png")
                          : glimbrel::upload::upload_failed("Upload limit reached");
    result.elapsed_ms = 120;
    result.cta = cta;
    result.quota = quota;
    return result;
}

// An upload outcome with only its success, link or error and time.
glimbrel::upload::UploadResult plain_result(bool success, const std::string& url,
                                            const std::string& error, std::int64_t elapsed_ms) {
    // Only one of the two texts is used: the link on success, the error on failure. Callers pass
    // an empty string for the other.
    auto result =
        success ? glimbrel::upload::upload_succeeded(url) : glimbrel::upload::upload_failed(error);
    result.elapsed_ms = elapsed_ms;
    return result;
}

// The toolbar menu's entry whose label starts with `label`.
QAction* menu_entry(const EditorWindow& editor, const QString& label) {
    // Matching on the prefix leaves out whatever follows it in the label. The first match wins,
    // and null comes back when there is none, so a caller that triggers the entry directly needs a
    // label that exists.
    for (QAction* action : editor.toolbar->menu()->actions())
        if (action->text().startsWith(label))
            return action;
    return nullptr;
}

// Answers the next file dialog with `name`, as a user typing it in would.
void answer_file_dialog(const QString& name) {
    // A modal file dialog holds its caller until it closes, so the answer has to be armed before
    // the dialog opens. The timer then ticks in the dialog's own event loop, every 20 ms, until
    // the active modal widget is a QFileDialog.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, name] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The timer answers one dialog only. Deletion is deferred because this code runs inside
        // the timer's own signal.
        timer->deleteLater();
        // The line edit is found by the object name it has in Qt's own file dialog, so this works
        // with that dialog and not with a native one.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
        // QFileDialog declares accept as protected, so it is called by name through the
        // meta-object. In the same thread this runs at once.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    timer->start(20);
}

// These must equal the toast titles letter for letter, since toasts_titled compares whole texts.
const QString SIGN_UP_TITLE = "Running low on free uploads";
const QString LIMIT_TITLE = "Free upload limit reached";

} // namespace

class TestEditorWindow : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;

  private slots:
    // Runs once before the first test, so the fonts are in place before any editor is built.
    void initTestCase() { glimbrel::test::use_annotation_fonts(); }
    // Runs after every test and every data row. The list of active toasts is shared by the whole
    // process, so one left over would spoil the counts of the next test.
    void cleanup() { close_all_toasts(); }

    // The whole picture shows at the opening zoom: the window is as tall as the picture and
    // the bars above and below it, so no scroll bar appears.
    void opens_fitted_to_the_screen_data() {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("width");
        // The expected width is the picture's width times the zoom, cut to whole pixels, plus 20.
        // Here 3840 * 910 / 2160 gives 1617, and so 1637; the height left for the picture is 910
        // of the screen's 1040. The two smaller pictures would fit at more than 100% but stay at
        // 1.0.
        QTest::newRow("4K reduced") << QSize(3840, 2160) << 910.0 / 2160 << 1637;
        QTest::newRow("small at 100%") << QSize(300, 200) << 1.0 << 320;
        QTest::newRow("region capture at 100%") << QSize(1200, 800) << 1.0 << 1220;
    }
    void opens_fitted_to_the_screen() {
        QFETCH(QSize, image);
        QFETCH(double, zoom);
        QFETCH(int, width);
        const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
        // The numbers in the rows hold only for this screen size, so a different one fails here
        // rather than in a puzzling zoom comparison.
        QCOMPARE(available, QSize(1920, 1040));
        QCOMPARE(EditorWindow::initial_zoom(image, available), zoom);

        auto editor =
            shown_editor(glimbrel::test::solid_pixmap(image.width(), image.height(), Qt::gray));
        QVERIFY(qAbs(editor->canvas->zoom() - zoom) < 1e-9);
        QCOMPARE(editor->windowTitle(), "Glimbrel " + editor->_ts);
        QVERIFY(QTime::fromString(editor->_ts, "HH:mm:ss").isValid());
        const auto* readout = editor->toolbar->findChild<QLabel*>("zoom_label");
        // The readout cuts the percentage instead of rounding it. The 4K row has 42.13 and shows
        // 42%.
        QCOMPARE(readout->text(), QString::number(static_cast<int>(zoom * 100)) + "%");
        // A narrow picture leaves the window as wide as its toolbar needs.
        QCOMPARE(editor->width(), std::max(width, editor->minimumSizeHint().width()));
        QVERIFY(!editor->scroll->verticalScrollBar()->isVisible());
        QVERIFY(!editor->scroll->horizontalScrollBar()->isVisible());
        // Equal heights mean the picture is neither cut off nor surrounded by spare space above
        // and below.
        QCOMPARE(editor->scroll->viewport()->height(), editor->canvas->height());
        QVERIFY(editor->height() <= available.height());
    }

    // One step per wheel event, around the pointer: the image point under it stays there.
    void wheel_zoom_keeps_the_point_under_the_pointer() {
        // The picture is far larger than the 900 x 700 window, so at 100% both scroll bars have
        // room to move. Without that room the view could not follow the pointer.
        auto editor = shown_editor(landmark_pixmap(2400, 1600));
        editor->resize(900, 700);
        // Gives the event loop time to lay out the new size, on which the viewport and the scroll
        // ranges depend.
        QTest::qWait(20);
        AnnotationCanvas* canvas = editor->canvas;
        // A picture 1600 high opens reduced. At 1.0 canvas pixels equal image pixels, and one
        // wheel step must then land exactly on ZOOM_STEP.
        editor->canvas->set_zoom(1.0);
        editor->scroll->horizontalScrollBar()->setValue(700);
        editor->scroll->verticalScrollBar()->setValue(500);

        const QPoint pointer(1000, 800); // in canvas pixels, inside the viewport
        // With the view scrolled by 700,500 the pointer at 1000,800 lies at 300,300 in the
        // viewport. This spot stays fixed on screen while the canvas grows beneath it.
        const QPoint in_viewport = canvas->mapTo(editor->scroll->viewport(), pointer);
        const QPointF image_point = QPointF(pointer) / canvas->zoom();

        // An angle delta of 120 is one notch of an ordinary wheel. The Control modifier marks the
        // event as a zoom.
        QWheelEvent wheel(pointer, canvas->mapToGlobal(pointer), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &wheel);
        QVERIFY(qAbs(canvas->zoom() - glimbrel::editor::ZOOM_STEP) < 1e-9);
        // Maps the same viewport spot back into the canvas, which now has another size and offset.
        // Dividing by the new zoom then tells which image point lies there.
        const QPoint after = canvas->mapFrom(editor->scroll->viewport(), in_viewport);
        const QPointF image_after = QPointF(after) / canvas->zoom();
        // Scroll bars and widget positions hold whole pixels, so the point may drift a little. The
        // two offsets together may come to 2 image pixels at most.
        QVERIFY2((image_after - image_point).manhattanLength() <= 2,
                 qPrintable(QString("%1,%2 -> %3,%4")
                                .arg(image_point.x())
                                .arg(image_point.y())
                                .arg(image_after.x())
                                .arg(image_after.y())));

        // No vertical delta: nothing; at the upper bound: nothing more.
        QWheelEvent sideways(pointer, canvas->mapToGlobal(pointer), QPoint(), QPoint(120, 0),
                             Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &sideways);
        QVERIFY(qAbs(canvas->zoom() - glimbrel::editor::ZOOM_STEP) < 1e-9);
        canvas->set_zoom(5.0);
        QWheelEvent more(pointer, canvas->mapToGlobal(pointer), QPoint(), QPoint(0, 120),
                         Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &more);
        QCOMPARE(canvas->zoom(), 5.0);
    }

    void ctrl_0_enlarges_a_small_screenshot_to_the_viewport() {
        auto editor = shown_editor(landmark_pixmap(300, 200));
        editor->resize(1000, 800);
        QTest::qWait(20);
        QTest::keyClick(editor->canvas, Qt::Key_0, Qt::ControlModifier);
        const QSize viewport = editor->scroll->viewport()->size();
        // The smaller ratio decides, so the whole picture fits. A viewport of 900 x 700 would give
        // 3.0 by width and 3.5 by height, and the zoom would be 3.0.
        const double expected = std::min(viewport.width() / 300.0, viewport.height() / 200.0);
        // Makes sure the case really is an enlargement, since the opening zoom already shows a
        // picture this small at 100%.
        QVERIFY(expected > 1.0);
        QVERIFY(qAbs(editor->canvas->zoom() - expected) < 1e-9);
        QCOMPARE(editor->toolbar->findChild<QLabel*>("zoom_label")->text(),
                 QString::number(static_cast<int>(expected * 100)) + "%");
    }

    void ctrl_c_copies_the_selected_text_annotation() {
        auto editor = shown_editor(landmark_pixmap(400, 300));
        editor->canvas->annotations.emplace_back("text", Qt::red, 6, QList<QPointF>{{40, 40}},
                                                 "hello there");
        // The selection decides what Ctrl+C copies: with a text annotation selected its words go
        // to the clipboard, not the picture.
        editor->canvas->select_last();
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(editor->canvas, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("hello there"));
        QCOMPARE(editor->windowTitle(), QString::fromUtf8("✓ Text copied! — ") + editor->_ts);
        // The message is temporary. This polls until the plain title is back and fails only if
        // that takes longer than 3 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(editor->windowTitle(), "Glimbrel " + editor->_ts, 3000);
    }

    // With characters selected in an open entry, those characters; without, the entry is
    // committed and the whole image goes to the clipboard.
    void ctrl_c_in_a_text_entry() {
        auto editor = shown_editor(landmark_pixmap(400, 300));
        glimbrel::test::Pointer pointer(*editor->canvas);
        QTest::keyClick(editor->canvas, Qt::Key_T);
        QCOMPARE(editor->canvas->current_tool, QString("text"));
        pointer.click({100, 100});
        QVERIFY(editor->canvas->has_active_text());
        QPlainTextEdit* entry = editor->canvas->text_entry();
        // Focus arrives through the event loop, so it is waited for. The keys that follow are
        // meant for an entry that has it.
        QTRY_VERIFY(entry->hasFocus());
        // The words contain an r, which picks the rectangle tool when pressed outside an entry.
        QTest::keyClicks(entry, "marked words");
        QCOMPARE(entry->toPlainText(), QString("marked words"));
        // Typed letters that are also tool keys stayed text.
        QCOMPARE(editor->canvas->current_tool, QString("text"));

        QTextCursor cursor = entry->textCursor();
        cursor.setPosition(0);
        // Moving with KeepAnchor from 0 to 6 selects the first six characters, "marked".
        // textCursor returns a copy, so the selection takes effect only once the cursor is set
        // back on the entry.
        cursor.setPosition(6, QTextCursor::KeepAnchor);
        entry->setTextCursor(cursor);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(entry, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("marked"));
        QVERIFY(editor->canvas->has_active_text());

        // The cursor stays at position 6 with nothing selected. The same shortcut now takes the
        // other path: it closes the entry, keeps its words as an annotation and copies the
        // picture.
        cursor.clearSelection();
        entry->setTextCursor(cursor);
        QTest::keyClick(entry, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(!editor->canvas->has_active_text());
        QCOMPARE(editor->canvas->annotations.size(), std::size_t(1));
        QCOMPARE(editor->canvas->annotations.back().text, QString("marked words"));
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(400, 300));
        QCOMPARE(editor->windowTitle(), QString::fromUtf8("✓ Copied! — ") + editor->_ts);
    }

    void keys_held_back_while_typing() {
        auto editor = shown_editor(landmark_pixmap(400, 300));
        editor->canvas->annotations.emplace_back("rect", Qt::red, 6,
                                                 QList<QPointF>{{10, 10}, {60, 60}});
        glimbrel::test::Pointer pointer(*editor->canvas);
        QTest::keyClick(editor->canvas, Qt::Key_T);
        pointer.click({200, 200});
        QPlainTextEdit* entry = editor->canvas->text_entry();
        QVERIFY(entry);
        QTRY_VERIFY(entry->hasFocus());
        QTest::keyClicks(entry, "ab");
        QTest::keyClick(entry, Qt::Key_Delete);
        QVERIFY(editor->canvas->has_active_text());
        QCOMPARE(entry->toPlainText(), QString("ab"));
        QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(editor->canvas->selected_index(), -1);
        QGuiApplication::clipboard()->setText("pasted");
        QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->canvas->annotations.size(), std::size_t(1));
    }

    void keys_outside_text() {
        auto editor = shown_editor(landmark_pixmap(400, 300));
        QWidget* canvas = editor->canvas;
        editor->canvas->annotations.emplace_back("rect", Qt::red, 6,
                                                 QList<QPointF>{{10, 10}, {60, 60}});
        editor->canvas->annotations.emplace_back("line", Qt::red, 6,
                                                 QList<QPointF>{{100, 100}, {150, 150}});
        QTest::keyClick(canvas, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A selects a single annotation, the last one added, which is index 1 of the two.
        QCOMPARE(editor->canvas->selected_index(), 1);
        QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(canvas, Qt::Key_Up);
        // An arrow key moves the selection by 1 pixel and Shift makes it 10, so the line's start
        // goes from 100,100 to 110,100 and then to 110,99.
        QCOMPARE(editor->canvas->annotations[1].points.first(), QPointF(110, 99));
        QTest::keyClick(canvas, Qt::Key_Escape);
        QCOMPARE(editor->canvas->selected_index(), -1);
        QTest::keyClick(canvas, Qt::Key_A, Qt::ShiftModifier);
        QCOMPARE(editor->canvas->current_tool, QString("arrowtext"));
        QTest::keyClick(canvas, Qt::Key_B);
        QCOMPARE(editor->canvas->current_tool, QString("blur"));
        QCOMPARE(editor->toolbar->current_tool(), QString("blur"));

        QGuiApplication::clipboard()->setText("  pasted words \n");
        QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
        // Pasted text becomes a new annotation at the end of the list, with the blanks and the
        // line break around it removed.
        QCOMPARE(editor->canvas->annotations.back().text, QString("pasted words"));
    }

    void upload_without_a_matching_server_opens_the_server_dialog() {
        // The program hands in the real server window; any window shows the way there.
        glimbrel::editor::set_dialog_makers(
            {.upload_config = [](QWidget* parent) -> QWidget* { return new QDialog(parent); },
             .settings = {},
             .shortcuts = {},
             .tutorial = {}});
        // The active server must name no known server before the upload is asked for. The three
        // dialog makers left empty above are also what the later test of the help pages needs.
        auto record = glimbrel::settings::load_settings();
        record["active_server_id"] = "no-such-server";
        glimbrel::settings::save_settings(record);
        auto editor = shown_editor(landmark_pixmap(200, 100));
        QTest::keyClick(editor->canvas, Qt::Key_U, Qt::ControlModifier);
        QVERIFY(editor->_upload_config_dlg);
        QVERIFY(editor->_upload_config_dlg->isVisible());
        QCOMPARE(editor->_upload_config_dlg->parentWidget(), editor.get());
        // The dialog takes the place of an error: no upload was tried, so no toast reports one.
        QVERIFY(ToastNotification::active_toasts().isEmpty());
        // Asked again: the same dialog, raised.
        const QWidget* first = editor->_upload_config_dlg;
        editor->_upload();
        QCOMPARE(editor->_upload_config_dlg.data(), first);
        editor->_upload_config_dlg->close();
        // Carries out the deletion that closing the dialog asked for. The window's guarded pointer
        // becomes null only then, which the next check needs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!editor->_upload_config_dlg);
        // The settings outlast this test, so the built-in server is made active again for those
        // that follow.
        record["active_server_id"] = glimbrel::settings::BUILTIN_SERVER_ID;
        glimbrel::settings::save_settings(record);
    }

    // After a success the nudge comes at most once in six hours, whichever window uploads,
    // and the time lives in the settings so a restart keeps to it; after a failure with no
    // allowance left it comes every time.
    void sign_up_nudge_pace() {
        auto record = glimbrel::settings::load_settings();
        // Zero lies more than six hours back, so the first success is free to show the nudge.
        record["account_cta_last_shown"] = 0;
        glimbrel::settings::save_settings(record);
        auto first = shown_editor(landmark_pixmap(200, 100));
        auto second = shown_editor(landmark_pixmap(200, 100));
        // Three successes over two windows, the first window twice. A single toast shows that the
        // pace is shared between windows and not kept by each.
        for (EditorProbe* editor : {first.get(), second.get(), first.get()})
            editor->_on_upload_result(service_result(true, "signup_recommended"));
        QCOMPARE(toasts_titled(SIGN_UP_TITLE), 1);
        const long long stored =
            glimbrel::settings::load_settings()["account_cta_last_shown"].get<long long>();
        // The stored time is in whole seconds since the epoch, and 2 seconds are allowed for the
        // time the test itself takes.
        QVERIFY(qAbs(stored - QDateTime::currentSecsSinceEpoch()) <= 2);

        close_all_toasts();
        record = glimbrel::settings::load_settings();
        // Six hours are 21600 seconds, so this is one second past the pause and the nudge is due
        // again.
        record["account_cta_last_shown"] = QDateTime::currentSecsSinceEpoch() - 21601;
        glimbrel::settings::save_settings(record);
        // A window made after the change stands in for a restart: the pause it goes by comes from
        // the settings.
        auto after_restart = shown_editor(landmark_pixmap(200, 100));
        after_restart->_on_upload_result(service_result(true, "signup_recommended"));
        QCOMPARE(toasts_titled(SIGN_UP_TITLE), 1);

        // Sends the results by signal this time, as a finished upload does. Both attempts fall
        // well inside the six hours, so two limit toasts show that the pause does not apply to
        // failures.
        close_all_toasts();
        for (int attempt = 0; attempt < 2; ++attempt)
            emit first->upload_finished(
                service_result(false, "signup_required", {{"remaining", 0}, {"limit", 100}}));
        QCOMPARE(toasts_titled(LIMIT_TITLE), 2);
        QCOMPARE(toasts_titled("Upload Failed"), 1); // the second result closed the first
    }

    void success_puts_the_link_on_the_clipboard_and_in_the_title() {
        auto editor = shown_editor(landmark_pixmap(200, 100));
        editor->_on_upload_result(plain_result(true, "https://example.com/files/c.png", "", 80));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("https://example.com/files/c.png"));
        QCOMPARE(editor->windowTitle(), QString::fromUtf8("↑ Uploaded! — ") + editor->_ts);
        // The title of the toast carries the elapsed time of the result, here 80 ms.
        QCOMPARE(toasts_titled("Uploaded (80ms)"), 1);

        // Unticked preferences are honoured; the error toast shows all the same.
        auto record = glimbrel::settings::load_settings();
        record["auto_copy_url"] = false;
        record["show_notifications"] = false;
        glimbrel::settings::save_settings(record);
        close_all_toasts();
        // A known text on the clipboard shows whether the next result overwrites it.
        QGuiApplication::clipboard()->setText("kept");
        editor->_on_upload_result(plain_result(true, "https://example.com/files/d.png", "", 80));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
        QVERIFY(ToastNotification::active_toasts().isEmpty());
        editor->_on_upload_result(plain_result(false, "", "Connection refused", 80));
        QCOMPARE(toasts_titled("Upload Failed"), 1);
        // Puts both preferences back, because later tests upload with these same settings.
        record["auto_copy_url"] = true;
        record["show_notifications"] = true;
        glimbrel::settings::save_settings(record);
    }

    // The arrows become pixels of the new image; undo has nothing to take back there. The
    // bar and the new canvas start over from arrow, red and 6, so the next drag draws.
    void crop_then_undo() {
        auto editor = shown_editor(glimbrel::test::solid_pixmap(400, 300, Qt::white));
        AnnotationCanvas* before = editor->canvas;
        QTest::keyClick(before, Qt::Key_R);
        QCOMPARE(editor->toolbar->current_tool(), QString("rect"));
        glimbrel::test::Pointer(*before).drag({50, 50}, {150, 150});
        QCOMPARE(before->annotations.size(), std::size_t(1));

        // The slider holds an index into the width presets, not a width in pixels.
        editor->toolbar->findChild<QSlider*>()->setValue(4);
        QCOMPARE(before->current_width, glimbrel::editor::WIDTH_PRESETS[4]);
        const int height_before = editor->height();
        QTest::keyClick(before, Qt::Key_C);
        // A drag from 20,20 to 220,220 keeps a 200 x 200 part of the picture, with the rectangle's
        // corner at 50,50 inside it.
        glimbrel::test::Pointer(*before).drag({20, 20}, {220, 220});
        // The crop replaces the canvas object, and this waits for that to happen. From here on the
        // old pointer serves only for comparing addresses; all further checks go through the new
        // canvas.
        QTRY_VERIFY(editor->canvas != before);
        AnnotationCanvas* after = editor->canvas;
        QCOMPARE(after->screenshot.size(), QSize(200, 200));
        QVERIFY(after->annotations.empty());
        // The picture went from 300 to 200 pixels high at 100%, and the window follows it by the
        // same 100.
        QCOMPARE(editor->height(), height_before - 100);
        QCOMPARE(editor->toolbar->current_tool(), QString("arrow"));
        QCOMPARE(editor->toolbar->current_color(), glimbrel::editor::DEFAULT_COLOR);
        QCOMPARE(editor->toolbar->current_width(), 6);
        QCOMPARE(after->current_tool, QString("arrow"));
        QCOMPARE(after->current_color, glimbrel::editor::DEFAULT_COLOR);
        QCOMPARE(after->current_width, 6);
        const QImage pixels = after->screenshot.toImage();
        // The crop began at 20,20, so the corner drawn at 50,50 now lies at 30,30. It must be part
        // of the pixels, since the new canvas has no annotations.
        QVERIFY(pixels.pixelColor(30, 30) != QColor(Qt::white)); // the rectangle's corner

        QTest::keyClick(after, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->canvas, after);
        // Images of different formats never compare equal, so both are brought to the same one and
        // only their pixels count.
        QCOMPARE(after->render_image().convertToFormat(QImage::Format_RGB32),
                 pixels.convertToFormat(QImage::Format_RGB32));
        // With the crop tool still active this drag would cut the picture again. An unchanged size
        // and one arrow show that the tool was reset.
        glimbrel::test::Pointer(*after).drag({100, 100}, {180, 120});
        QCOMPARE(editor->canvas, after);
        QCOMPARE(after->screenshot.size(), QSize(200, 200));
        QCOMPARE(after->annotations.size(), std::size_t(1));
        QCOMPARE(after->annotations.front().tool, glimbrel::editor::Kind::arrow);
        QTest::keyClick(after, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(after->annotations.empty());
    }

    void menu_copy_copies_the_image() {
        auto editor = shown_editor(landmark_pixmap(240, 160));
        QGuiApplication::clipboard()->clear();
        const QList<QAction*> actions = editor->toolbar->menu()->actions();
        const auto copy = std::find_if(actions.begin(), actions.end(), [](const QAction* action) {
            return action->text().startsWith("Copy to Clipboard");
        });
        QVERIFY(copy != actions.end());
        (*copy)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(240, 160));
        const QList<ToastNotification*> toasts = ToastNotification::active_toasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0]->findChild<QLabel*>("toast_title")->text(), QString("Copied"));
    }

    // A window without a title bar sees no title: the toast tells the outcome too, and it
    // covers none of the controls of the editor in use in the screen's corner, nor the
    // floating tooltip.
    void confirming_toasts_keep_clear_of_the_editor_data() {
        QTest::addColumn<bool>("with_tooltip");
        QTest::newRow("editor") << false;
        QTest::newRow("editor and tooltip") << true;
    }
    void confirming_toasts_keep_clear_of_the_editor() {
        QFETCH(bool, with_tooltip);
        const auto folder = glimbrel::test::scratch_dir("toasted");
        auto record = glimbrel::settings::load_settings();
        record["save_dir"] = folder.string();
        glimbrel::settings::save_settings(record);
        auto editor = shown_editor(landmark_pixmap(1200, 700));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize framed = editor->frameGeometry().size();
        editor->move(area.bottomRight() - QPoint(framed.width(), framed.height()) + QPoint(1, 1));
        QTRY_COMPARE(editor->frameGeometry().bottomRight(), area.bottomRight());
        QList<QRect> kept_clear;
        for (const QPushButton* button : editor->findChildren<QPushButton*>())
            if (button->isVisible())
                kept_clear.append(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
        answer_file_dialog("corner.png");
        menu_entry(*editor, "Save As...")->trigger();
        // Shown once the menu has closed, as a pointer resting on Save would.
        if (with_tooltip) {
            const QPushButton* save = nullptr;
            for (const QPushButton* button : editor->toolbar->findChildren<QPushButton*>())
                if (button->text() == "Save")
                    save = button;
            QVERIFY(save);
            FloatingToolTip* tip = FloatingToolTip::instance();
            tip->set_content("Save", "Ctrl+S");
            tip->show_at(save->mapToGlobal(QPoint(0, 0)), save->width());
            kept_clear.append(tip->geometry());
        }
        editor->_copy();
        const QList<ToastNotification*> toasts = ToastNotification::active_toasts();
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts[0]->findChild<QLabel*>("toast_title")->text(), QString("Saved"));
        QCOMPARE(toasts[0]->findChild<QLabel*>("toast_message")->text(), QString("corner.png"));
        for (ToastNotification* toast : toasts) {
            // Where its slide ends.
            QTRY_VERIFY(toast->y() + toast->height() <= area.bottom());
            QTest::qWait(350);
            for (const QRect& control : kept_clear)
                QVERIFY2(!toast->geometry().intersects(control),
                         qPrintable(QString("toast at %1,%2 covers a control at %3,%4")
                                        .arg(toast->x())
                                        .arg(toast->y())
                                        .arg(control.x())
                                        .arg(control.y())));
        }
        if (with_tooltip)
            FloatingToolTip::current()->hide();
    }

    // Save names its file in the title for 1.5 s, the way Copy tells its outcome.
    void save_names_the_file_in_the_title() {
        const auto folder = glimbrel::test::scratch_dir("saved");
        auto record = glimbrel::settings::load_settings();
        // The dialog is answered with a bare file name, so the folder has to come from the
        // settings.
        record["save_dir"] = folder.string();
        glimbrel::settings::save_settings(record);
        auto editor = shown_editor(landmark_pixmap(120, 80));
        // Must come before the trigger, which does not return until the dialog has been answered.
        answer_file_dialog("shot.png");
        QElapsedTimer shown;
        menu_entry(*editor, "Save As...")->trigger();
        // The clock starts only after the trigger returns, when the message is already showing.
        // The measured time is therefore a little short, and 1400 ms is accepted for the 1500.
        shown.start();
        QCOMPARE(QImage(QString::fromStdString((folder / "shot.png").string())).size(),
                 QSize(120, 80));
        QCOMPARE(editor->windowTitle(), QString::fromUtf8("✓ Saved shot.png — ") + editor->_ts);
        QTRY_COMPARE_WITH_TIMEOUT(editor->windowTitle(), "Glimbrel " + editor->_ts, 3000);
        QVERIFY2(shown.elapsed() >= 1400, qPrintable(QString::number(shown.elapsed())));
    }

    // With "Save without asking" Ctrl+S writes the pattern's next name at once and says where;
    // the menu's "Save As..." still asks.
    void quick_save_writes_the_named_file_at_once() {
        const auto folder = glimbrel::test::scratch_dir("quick");
        auto record = glimbrel::settings::load_settings();
        record["save_dir"] = folder.string();
        record["save_without_asking"] = true;
        record["file_name_pattern"] = "shot {counter}";
        glimbrel::settings::save_settings(record);
        auto editor = shown_editor(landmark_pixmap(120, 80));
        const auto toasts = glimbrel::upload::ToastNotification::active_toasts().size();
        QTest::keyClick(editor.get(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(editor.get(), Qt::Key_S, Qt::ControlModifier);
        for (const char* name : {"shot 1.png", "shot 2.png"})
            QCOMPARE(QImage(QString::fromStdString((folder / name).string())).size(),
                     QSize(120, 80));
        QCOMPARE(glimbrel::upload::ToastNotification::active_toasts().size(), toasts + 2);

        answer_file_dialog("asked.png");
        menu_entry(*editor, "Save As...")->trigger();
        QVERIFY(QFileInfo::exists(QString::fromStdString((folder / "asked.png").string())));
    }

    // Ctrl+Shift+C copies the picture and closes the editor.
    void copy_and_close() {
        auto editor = shown_editor(landmark_pixmap(240, 160));
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(editor.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(240, 160));
        QTRY_VERIFY(!editor->isVisible());
    }

    // A message that comes while another shows stays its own time; then the plain title.
    void overlapping_title_messages_end_on_the_plain_title() {
        auto editor = shown_editor(landmark_pixmap(120, 80));
        menu_entry(*editor, "Copy to Clipboard")->trigger();
        QCOMPARE(editor->windowTitle(), QString::fromUtf8("✓ Copied! — ") + editor->_ts);
        // The upload message starts about 500 ms after the copy message. The copy's 1.5 s end at
        // 1500, the next look comes at 1800 and the last at 2800, when both must be over.
        QTest::qWait(500);
        editor->_on_upload_result(plain_result(true, "https://example.com/files/e.png", "", 80));
        const QString uploaded = QString::fromUtf8("↑ Uploaded! — ") + editor->_ts;
        QCOMPARE(editor->windowTitle(), uploaded);
        QTest::qWait(1300); // the copy's time is over, the upload's is not
        QCOMPARE(editor->windowTitle(), uploaded);
        QTest::qWait(1000);
        QCOMPARE(editor->windowTitle(), "Glimbrel " + editor->_ts);
    }

    // Until their dialogs join, these entries open the help pages that cover them.
    void entries_without_their_dialog_open_help_pages_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("page");
        QTest::newRow("settings") << "Settings..."
                                  << "/help/settings-overview";
        QTest::newRow("shortcuts") << "Keyboard Shortcuts..."
                                   << "/help/keyboard-shortcuts";
        QTest::newRow("tutorial") << "Tutorial..."
                                  << "/help/how-to-take-screenshots";
    }
    void entries_without_their_dialog_open_help_pages() {
        QFETCH(QString, entry);
        QFETCH(QString, page);
        auto editor = shown_editor(landmark_pixmap(120, 80));
        // Has to exist before the entry is triggered, so that the address lands in its list
        // instead of going to a browser.
        UrlCatcher browser({"http", "https"});
        QAction* action = menu_entry(*editor, entry);
        QVERIFY(action && action->isEnabled());
        action->trigger();
        // Comparing whole lists also shows that exactly one page was opened.
        QCOMPARE(browser.opened,
                 QList<QUrl>{QUrl(QString::fromStdString(glimbrel::api_base()) + page)});
    }

    // Each dropped image file opens in an editor of its own; other files are refused.
    void dropped_image_files_open_new_editors() {
        const auto folder = glimbrel::test::scratch_dir("drops");
        const QString image_path = QString::fromStdString((folder / "drop.png").string());
        QVERIFY(landmark_pixmap(90, 70).save(image_path));
        const QString text_path = QString::fromStdString((folder / "notes.txt").string());
        QFile text(text_path);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not an image");
        text.close();

        auto editor = shown_editor(landmark_pixmap(200, 100));
        // Looks only at visible editor windows, so toasts, dialogs and closed editors still
        // awaiting deletion do not count.
        const auto editors = [] {
            QList<EditorWindow*> found;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<EditorWindow*>(widget);
                    window && window->isVisible())
                    found << window;
            return found;
        };
        const auto before = editors();
        // With no image among its files the drag is turned away on entry, before any drop.
        QMimeData refused;
        refused.setUrls({QUrl::fromLocalFile(text_path)});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &refused, Qt::LeftButton, {});
        QApplication::sendEvent(editor.get(), &enter);
        QVERIFY(!enter.isAccepted());

        QMimeData data;
        // One image and one text file together: the image is enough for the drag to be accepted,
        // and the text file is passed over, so one window is added and not two.
        data.setUrls({QUrl::fromLocalFile(image_path), QUrl::fromLocalFile(text_path)});
        // A drop reaches only the widget that took the drag when it entered.
        QDragEnterEvent accepted(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(editor.get(), &accepted);
        QVERIFY(accepted.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(editor.get(), &drop);
        const auto after = editors();
        QCOMPARE(after.size(), before.size() + 1);
        for (EditorWindow* window : after)
            if (!before.contains(window)) {
                // The size of 90 x 70 tells the dropped picture from the 200 x 100 one already
                // open.
                QCOMPARE(window->canvas->screenshot.size(), QSize(90, 70));
                // This window belongs to no pointer in the test, so it is closed here and does not
                // stay on screen for later tests.
                window->close();
            }
    }

    // A dropped file that looks like an image but does not load says why, and opens nothing.
    void dropped_image_that_does_not_load_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(landmark_pixmap(90, 70).save(&buffer, "PNG"));
        // Half of the encoded bytes keep the PNG signature but lose the end of the picture data,
        // so the file starts like an image and cannot be read to its end.
        QTest::newRow("torn") << "torn.png" << png.left(png.size() / 2) << "";
        // 30000 x 30000 pixels announced by a header of a few bytes.
        QTest::newRow("oversized") << "huge.pgm" << QByteArray("P5\n30000 30000\n255\n") + "xx"
                                   << "30000 × 30000 pixels";
    }
    void dropped_image_that_does_not_load() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const auto folder = glimbrel::test::scratch_dir("bad-drops");
        const QString path = QString::fromStdString((folder / name.toStdString()).string());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        close_all_toasts();

        auto editor = shown_editor(landmark_pixmap(200, 100));
        // Counts every top-level widget, hidden ones included, so that an editor created but never
        // shown would also be noticed.
        const int windows = QApplication::topLevelWidgets().size();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(editor.get(), &enter);
        // The drag is accepted although the file cannot be loaded; the failure comes to light only
        // at the drop.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(editor.get(), &drop);

        const auto toasts = ToastNotification::active_toasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0]->findChild<QLabel*>("toast_title")->text(), name);
        const QString message = toasts[0]->findChild<QLabel*>("toast_message")->text();
        // The fixed opening is 34 characters long, so a length above 40 means that at least 7
        // characters of reason follow it.
        QVERIFY2(message.startsWith("Could not load the dropped image: ") && message.size() > 40 &&
                     message.contains(reason),
                 qPrintable(message));
        QCOMPARE(QApplication::topLevelWidgets().size(), windows + 1); // the toast alone
        close_all_toasts();
    }

    void a_late_upload_result_after_close_is_dropped() {
        auto editor = shown_editor(landmark_pixmap(200, 100));
        QGuiApplication::clipboard()->setText("before");
        // Closing does not end the object, which the test still owns, so a result can still reach
        // it afterwards. The text set on the clipboard shows whether the window acted on it.
        editor->close();
        emit editor->upload_finished(
            glimbrel::upload::upload_succeeded("https://example.com/files/late.png"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        QVERIFY(ToastNotification::active_toasts().isEmpty());
    }
};

// Builds a main that creates the application object and runs the test class. The moc output is
// included below because a class with Q_OBJECT declared in a source file needs its meta-object
// code compiled into that same file.
QTEST_MAIN(TestEditorWindow)
#include "test_editor_window.moc"
