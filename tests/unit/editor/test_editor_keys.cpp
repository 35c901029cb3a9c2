// The editor window's keys, pressed on a real window: which tool each letter picks, the undo
// and redo keys, and how far the arrow keys move the selection.
#include "canvas_test_bed.h"
#include "editor/editor_window.h"
#include "editor_test_bed.h"
#include "pointer.h"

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

} // namespace

// Each test slot run builds its own window, so no tool, history or selection carries over between
// rows.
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
};

QTEST_MAIN(TestEditorKeys)
#include "test_editor_keys.moc"
