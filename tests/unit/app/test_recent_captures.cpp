// Recent captures from the tray: "Reopen last closed" brings back the editor closed last with
// its annotations, and "Recent captures..." lists each capture, opens it (raising the editor
// that holds it already) and deletes it.
#include "app/glimbrel.h"
#include "editor/editor_window.h"
#include "recent/capture_store.h"
#include "recent/recent_captures_window.h"
#include "test_profile.h"
#include "tray_entries.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(QSystemTrayIcon::MessageIcon)

using glimbrel::app::Glimbrel;
using glimbrel::editor::Annotation;
using glimbrel::editor::EditorWindow;
using glimbrel::editor::Kind;
using glimbrel::test::tray_action;
namespace recent = glimbrel::recent;

namespace {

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

QList<QWidget*> rows(QWidget* window) {
    return window->findChildren<QWidget*>("capture_row");
}

QPushButton* button(QWidget* row, const QString& text) {
    for (QPushButton* b : row->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class TestRecentCaptures : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;
    std::unique_ptr<Glimbrel> controller;

  private slots:
    void initTestCase() {
        qRegisterMetaType<QSystemTrayIcon::MessageIcon>();
        controller = std::make_unique<Glimbrel>(qApp);
        // The offscreen platform has no tray: its message box is in the way of nothing here.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget))
                box->close();
    }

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
        const std::string id = first->capture_id();
        first->close();
        QTRY_VERIFY(open_editors().isEmpty());

        reopen->trigger();
        QCOMPARE(open_editors().size(), 1);
        EditorWindow* again = open_editors()[0];
        QCOMPARE(again->capture_id(), id);
        QCOMPARE(again->canvas->annotations, std::vector<Annotation>{arrow});
        // Reopened, it is closed no more: nothing else is left to reopen.
        reopen->trigger();
        QCOMPARE(open_editors().size(), 1);
        QCOMPARE(balloons.last()[1].toString(), "No closed capture to reopen.");
        again->close();
        QTRY_VERIFY(open_editors().isEmpty());
    }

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
        const std::string gone = older->property("capture_id").toString().toStdString();
        button(older, "Open")->click();
        QCOMPARE(open_editors().size(), 2);
        for (EditorWindow* editor : open_editors())
            if (editor->capture_id() == gone)
                editor->close();
        QTRY_COMPARE(open_editors().size(), 1);

        show->trigger();
        QCOMPARE(captures_window(), window);
        QCOMPARE(rows(window).size(), 2);
        button(rows(window)[1], "Delete")->click();
        QVERIFY(recent::wait_for_writes());
        QVERIFY(!recent::load_capture(gone));
        window->refresh();
        QCOMPARE(rows(window).size(), 1);
        window->close();
    }
};

QTEST_MAIN(TestRecentCaptures)
#include "test_recent_captures.moc"
