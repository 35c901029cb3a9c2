// Recent captures from the tray: "Reopen last closed" brings back the editor closed last with
// its annotations, and "Recent captures..." lists each capture, opens it (raising the editor
// that holds it already) and deletes it. A pin holds its capture after its editor closes.
#include "app/glimbrel.h"
#include "core/settings.h"
#include "editor/editor_window.h"
#include "editor/image_encoder.h"
#include "pin/pin_window.h"
#include "recent/capture_store.h"
#include "recent/recent_captures_window.h"
#include "test_profile.h"
#include "tray_entries.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Drives one controller through its tray entries and checks the result in the visible windows and
// in the capture store. The lookups search the application's top-level widgets anew on each call,
// so no test depends on a stale window pointer. The test slots run in the order they are declared
// and share the controller and the store: the captures one leaves behind are counted by the next.
// Store changes may still be under way when a call returns, so the tests wait for writes before
// they read the store.
Q_DECLARE_METATYPE(QSystemTrayIcon::MessageIcon)

using glimbrel::app::Glimbrel;
using glimbrel::editor::Annotation;
using glimbrel::editor::EditorWindow;
using glimbrel::editor::Kind;
using glimbrel::pin::PinWindow;
using glimbrel::test::tray_action;
namespace recent = glimbrel::recent;

namespace {

// Hidden editors are left out, so a closed one stops counting even if its object still exists. The
// order of top-level widgets is not defined, which is why the tests take element 0 only after
// checking that there is exactly one.
QList<EditorWindow*> open_editors() {
    QList<EditorWindow*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* editor = qobject_cast<EditorWindow*>(widget); editor && editor->isVisible())
            found << editor;
    return found;
}

recent::RecentCapturesWindow* captures_window() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<recent::RecentCapturesWindow*>(widget);
            window && window->isVisible())
            return window;
    return nullptr;
}

// Rows are found by object name and come in child order, which the tests read as newest first.
QList<QWidget*> rows(QWidget* window) {
    return window->findChildren<QWidget*>("capture_row");
}

QPushButton* button(QWidget* row, const QString& text) {
    for (QPushButton* b : row->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Unlike the lookups above, this does not ask for visibility: a pin is found until its object is
// destroyed, so waiting for null means waiting for that and not merely for a hidden window.
PinWindow* pin_of(const std::string& id) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* pin = qobject_cast<PinWindow*>(widget); pin && pin->capture_id() == id)
            return pin;
    return nullptr;
}

void set_count_limit(int count) {
    // The whole record is loaded and saved again with one key changed, so the other settings keep
    // their values.
    auto record = glimbrel::settings::load_settings_without_secrets();
    record["recent_captures_limit"] = count;
    glimbrel::settings::save_settings(record);
}

// A closed capture newer than every other.
void keep_newer_capture() {
    recent::Capture record;
    record.id = recent::new_capture_id();
    record.created = record.updated = QDateTime::currentMSecsSinceEpoch();
    record.closed = record.updated;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    record.size = picture.size();
    // The lambda holds its own copy of the picture, so it stays valid if the encoding runs after
    // this function has returned.
    recent::keep(record, [picture] { return glimbrel::editor::encode_png(picture); });
}

} // namespace

class TestRecentCaptures : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;
    // Declared after the profile, so it is destroyed before it.
    std::unique_ptr<Glimbrel> controller;

  private slots:
    void initTestCase() {
        // The signal spies store the icon argument of balloon_shown as a QVariant, which needs the
        // type registered first.
        qRegisterMetaType<QSystemTrayIcon::MessageIcon>();
        controller = std::make_unique<Glimbrel>(qApp);
        // The offscreen platform has no tray: its message box is in the way of nothing here.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget))
                box->close();
    }

    // Must run first: the opening check for the "nothing to reopen" balloon holds only while the
    // store has no closed capture.
    void reopen_last_closed_from_the_tray() {
        QSignalSpy balloons(controller.get(), &Glimbrel::balloon_shown);
        QAction* reopen = tray_action(*controller, "Reopen last closed");
        QVERIFY(reopen);
        reopen->trigger();
        QCOMPARE(balloons.size(), 1);
        QCOMPARE(balloons[0][1].toString(), "No closed capture to reopen.");

        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        controller->_open_editor(picture);
        QCOMPARE(open_editors().size(), 1);
        EditorWindow* first = open_editors()[0];
        const Annotation arrow(Kind::arrow, Qt::red, 6, {{10, 50}, {190, 50}});
        first->canvas->add_annotation(arrow);
        // Copied before the close, since the editor may be destroyed soon after and is not touched
        // again.
        const std::string id = first->capture_id();
        first->close();
        QTRY_VERIFY(open_editors().isEmpty());

        reopen->trigger();
        QCOMPARE(open_editors().size(), 1);
        EditorWindow* again = open_editors()[0];
        QCOMPARE(again->capture_id(), id);
        // Comparing the whole vector also catches an annotation that was added twice.
        QCOMPARE(again->canvas->annotations, std::vector<Annotation>{arrow});
        // Reopened, it is closed no more: nothing else is left to reopen.
        reopen->trigger();
        QCOMPARE(open_editors().size(), 1);
        QCOMPARE(balloons.last()[1].toString(), "No closed capture to reopen.");
        again->close();
        QTRY_VERIFY(open_editors().isEmpty());
    }

    // Relies on the single closed capture left by the test before; with the editor opened here
    // that makes two rows.
    void the_window_opens_and_deletes() {
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        controller->_open_editor(picture);
        QCOMPARE(open_editors().size(), 1);
        EditorWindow* held = open_editors()[0];

        QAction* show = tray_action(*controller, "Recent captures...");
        QVERIFY(show);
        show->trigger();
        auto* window = captures_window();
        QVERIFY(window);
        // The capture of the test before and the one open now, newest first.
        QCOMPARE(rows(window).size(), 2);
        QWidget* newest = rows(window)[0];
        QCOMPARE(newest->property("capture_id").toString().toStdString(), held->capture_id());
        QVERIFY(newest->findChild<QLabel*>("capture_state")->text().contains("open in an editor"));

        // Open on a capture an editor holds raises that editor instead of a second one.
        button(newest, "Open")->click();
        QCOMPARE(open_editors().size(), 1);

        QWidget* older = rows(window)[1];
        // Kept as a string because the row widget may be replaced when the list is filled again.
        const std::string gone = older->property("capture_id").toString().toStdString();
        // No editor holds this capture, so here a second one does open, unlike for the newest row.
        button(older, "Open")->click();
        QCOMPARE(open_editors().size(), 2);
        for (EditorWindow* editor : open_editors())
            if (editor->capture_id() == gone)
                editor->close();
        QTRY_COMPARE(open_editors().size(), 1);

        show->trigger();
        // The entry brings back the same window rather than building another. The rows are looked
        // up again below instead of reusing the earlier pointers.
        QCOMPARE(captures_window(), window);
        QCOMPARE(rows(window).size(), 2);
        button(rows(window)[1], "Delete")->click();
        // The store is asked only after pending writes are done; otherwise the deleted capture
        // might still load.
        QVERIFY(recent::wait_for_writes());
        QVERIFY(!recent::load_capture(gone));
        window->refresh();
        QCOMPARE(rows(window).size(), 1);
        window->close();
    }

    void a_pin_keeps_its_editors_capture_past_the_limit() {
        // The editor of the test before is still open and would hold its capture, which would
        // upset the count below.
        for (EditorWindow* left : open_editors())
            left->close();
        QTRY_VERIFY(open_editors().isEmpty());
        set_count_limit(2);
        QImage picture(160, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        controller->_open_editor(picture);
        QCOMPARE(open_editors().size(), 1);
        EditorWindow* editor = open_editors()[0];
        const std::string id = editor->capture_id();
        for (QAbstractButton* button : editor->findChildren<QAbstractButton*>())
            if (button->text() == "Pin")
                button->click();
        PinWindow* pin = pin_of(id);
        QVERIFY(pin);
        // From here on the pin alone holds the capture.
        editor->close();
        QTRY_VERIFY(open_editors().isEmpty());

        for (int i = 0; i < 3; ++i)
            keep_newer_capture();
        QVERIFY(recent::wait_for_writes());
        // With a limit of 2, the two newest captures stay and the pinned one is kept on top of
        // them: 2 + 1 = 3. The third newer capture and the one from the test before are dropped.
        QCOMPARE(recent::list_captures().size(), 3u);
        QVERIFY(recent::load_capture(id));

        QSignalSpy balloons(controller.get(), &Glimbrel::balloon_shown);
        pin->open_in_editor();
        QCOMPARE(balloons.size(), 0);
        QCOMPARE(open_editors().size(), 1);
        QCOMPARE(open_editors()[0]->capture_id(), id);
        // Shows that the picture itself came back from the store, not just a record with the right
        // id.
        QCOMPARE(open_editors()[0]->canvas->screenshot.toImage().pixelColor(5, 5),
                 QColor(Qt::darkMagenta));
        open_editors()[0]->close();
        QTRY_VERIFY(open_editors().isEmpty());

        // Closed, the pin holds nothing: newer captures drop it.
        pin->close();
        QTRY_VERIFY(!pin_of(id));
        // Two newer captures fill the limit of 2 by themselves, leaving no place for the released
        // one.
        keep_newer_capture();
        keep_newer_capture();
        QVERIFY(recent::wait_for_writes());
        QVERIFY(!recent::load_capture(id));
    }
};

QTEST_MAIN(TestRecentCaptures)
#include "test_recent_captures.moc"
