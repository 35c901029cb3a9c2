// The editor window's keys, pressed on a real window: which tool each letter picks, the undo
// and redo keys, how far the arrow keys move the selection, and what reaches the canvas
// around an inline text entry.
#include "canvas_test_bed.h"
#include "editor/editor_window.h"
#include "editor_test_bed.h"
#include "pointer.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

using glimbrel::editor::AnnotationCanvas;
using glimbrel::editor::EditorWindow;

namespace {

// Opens a real editor window on a white 400 by 300 picture and sends key events to it, then reads
// the result from the public canvas and toolbar. Tests that need something to undo or move first
// draw a rectangle with the R key and a drag, which leaves it selected. Letters and arrows go to
// the canvas, whereas undo and redo go to the window.
std::unique_ptr<EditorWindow> shown_editor() {
    return glimbrel::test::shown_editor(glimbrel::test::solid_pixmap(400, 300, Qt::white));
}

// A rectangle from (50, 50) to (150, 150), selected as drawn.
void draw_rect(EditorWindow& editor) {
    // The key has to come before the drag, which draws with whatever tool is current.
    QTest::keyClick(editor.canvas, Qt::Key_R);
    glimbrel::test::Pointer(*editor.canvas).drag({50, 50}, {150, 150});
}

// Keys go where the keyboard focus is, as a user's would.
QWidget* focused(EditorWindow& editor) {
    QWidget* widget = QApplication::focusWidget();
    return widget ? widget : &editor;
}

} // namespace

class TestEditorKeys : public QObject {
    Q_OBJECT

  private slots:
    void letters_pick_tools_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("tool");
        // Keys and modifiers travel through the rows as plain int and are cast back to their Qt
        // types when pressed.
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("A") << int(Qt::Key_A) << none << "arrow";
        QTest::newRow("Shift+A") << int(Qt::Key_A) << shift << "arrowtext";
        QTest::newRow("P") << int(Qt::Key_P) << none << "pen";
        QTest::newRow("R") << int(Qt::Key_R) << none << "rect";
        QTest::newRow("L") << int(Qt::Key_L) << none << "line";
        QTest::newRow("E") << int(Qt::Key_E) << none << "ellipse";
        QTest::newRow("M") << int(Qt::Key_M) << none << "marker";
        QTest::newRow("T") << int(Qt::Key_T) << none << "text";
        QTest::newRow("Shift+T") << int(Qt::Key_T) << shift << "textbold";
        QTest::newRow("B") << int(Qt::Key_B) << none << "blur";
        QTest::newRow("C") << int(Qt::Key_C) << none << "crop";
        QTest::newRow("N") << int(Qt::Key_N) << none << "number";
    }
    void letters_pick_tools() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, tool);
        auto editor = shown_editor();
        // Start from a tool no row picks by accident.
        QTest::keyClick(editor->canvas, tool == "line" ? Qt::Key_P : Qt::Key_L);
        // Had the start tool equalled the expected one, an ignored key would still pass.
        QTest::keyClick(editor->canvas, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Toolbar and canvas each hold a current tool, so both are checked to catch one changing
        // without the other.
        QCOMPARE(editor->toolbar->current_tool(), tool);
        QCOMPARE(editor->canvas->current_tool, tool);
    }

    void undo_and_both_redo_keys_data() {
        QTest::addColumn<QKeySequence>("redo");
        QTest::newRow("Ctrl+Y") << QKeySequence("Ctrl+Y");
        QTest::newRow("Ctrl+Shift+Z") << QKeySequence("Ctrl+Shift+Z");
    }
    void undo_and_both_redo_keys() {
        QFETCH(QKeySequence, redo);
        auto editor = shown_editor();
        draw_rect(*editor);
        // The cast gives both sides the same type, which QCOMPARE's template needs.
        QCOMPARE(editor->canvas->annotations.size(), std::size_t(1));
        QTest::keySequence(editor.get(), QKeySequence("Ctrl+Z"));
        QVERIFY(editor->canvas->annotations.empty());
        // Redo depends on the undo just before it; the rectangle must come back as one annotation.
        QTest::keySequence(editor.get(), redo);
        QCOMPARE(editor->canvas->annotations.size(), std::size_t(1));
    }

    void arrow_keys_move_the_selection_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPointF>("moved");
        const int shift = Qt::ShiftModifier;
        QTest::newRow("Right") << int(Qt::Key_Right) << 0 << QPointF(1, 0);
        // Image y grows downward, so Up is negative. Shift makes a step 10 pixels instead of 1.
        QTest::newRow("Up") << int(Qt::Key_Up) << 0 << QPointF(0, -1);
        QTest::newRow("Shift+Left") << int(Qt::Key_Left) << shift << QPointF(-10, 0);
        QTest::newRow("Shift+Down") << int(Qt::Key_Down) << shift << QPointF(0, 10);
    }
    void arrow_keys_move_the_selection() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QPointF, moved);
        auto editor = shown_editor();
        draw_rect(*editor);
        AnnotationCanvas* canvas = editor->canvas;
        QCOMPARE(canvas->selected_index(), 0);
        // Copied before the key press, since the annotation's own point is about to change. With a
        // start of (50, 50), Shift+Left must end at (40, 50).
        const QPointF start = canvas->annotations.front().points.front();
        QTest::keyClick(canvas, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(canvas->annotations.front().points.front(), start + moved);
    }

    // Ending an entry, by a click beside it or by Escape, leaves no entry behind: undo, redo
    // and the tool letters reach the canvas again.
    void ending_an_entry_gives_the_keys_back_data() {
        QTest::addColumn<bool>("by_escape");
        QTest::addColumn<QString>("typed");
        QTest::newRow("click") << false << "Hi";
        QTest::newRow("Escape") << true << "Hi";
        QTest::newRow("Escape on an empty entry") << true << "";
    }
    void ending_an_entry_gives_the_keys_back() {
        QFETCH(bool, by_escape);
        QFETCH(QString, typed);
        auto editor = shown_editor();
        AnnotationCanvas* canvas = editor->canvas;
        draw_rect(*editor);
        QTest::keyClick(focused(*editor), Qt::Key_T);
        glimbrel::test::Pointer pointer(*canvas);
        pointer.click({200, 200});
        QVERIFY(canvas->has_active_text());
        QTest::keyClicks(canvas->text_entry(), typed);
        if (by_escape)
            QTest::keyClick(focused(*editor), Qt::Key_Escape);
        else
            pointer.click({300, 250});
        QVERIFY(!canvas->has_active_text());
        const std::size_t count = typed.isEmpty() ? 1 : 2;
        QCOMPARE(canvas->annotations.size(), count);
        if (!typed.isEmpty())
            QCOMPARE(canvas->annotations.back().text, typed);

        QTest::keyClick(focused(*editor), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(canvas->annotations.size(), count - 1);
        QTest::keyClick(focused(*editor), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(canvas->annotations.size(), count);
        QTest::keyClick(focused(*editor), Qt::Key_R);
        QCOMPARE(canvas->current_tool, QStringLiteral("rect"));
        QVERIFY(!canvas->has_active_text());
    }

    // While an entry is open, tool letters are typing.
    void letters_type_into_an_open_entry() {
        auto editor = shown_editor();
        AnnotationCanvas* canvas = editor->canvas;
        QTest::keyClick(focused(*editor), Qt::Key_T);
        glimbrel::test::Pointer(*canvas).click({100, 100});
        QVERIFY(canvas->has_active_text());
        QTest::keyClicks(focused(*editor), "rap");
        QCOMPARE(canvas->text_entry()->toPlainText(), QStringLiteral("rap"));
        QCOMPARE(canvas->current_tool, QStringLiteral("text"));
    }
};

QTEST_MAIN(TestEditorKeys)
#include "test_editor_keys.moc"
