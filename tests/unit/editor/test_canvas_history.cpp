// Undo and redo, and the colour and width choices that record steps.
#include "canvas_test_bed.h"
#include "pointer.h"
#include "test_profile.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

using glimbrel::editor::Annotation;
using glimbrel::editor::AnnotationCanvas;

namespace {

// The height tells the lines apart, so a test can see from y which of them are left. Colour red
// and width 6 are what the colour rows compare against.
Annotation line_at(double y) {
    return Annotation("line", Qt::red, 6, {{10, y}, {90, y}});
}

} // namespace

class TestCanvasHistory : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;
    // A member and not a static, because a pixmap can be created only once the application object
    // exists. The tests share it as the background of their own canvases.
    QPixmap screenshot = glimbrel::test::solid_pixmap(100, 100, Qt::gray);

  private slots:
    void initTestCase() { glimbrel::test::use_annotation_fonts(); }

    void history_keeps_the_last_fifty_steps() {
        AnnotationCanvas canvas(screenshot);
        // The 51st step pushes out the oldest, so the state with no lines can no longer be
        // reached.
        for (int i = 0; i < 51; ++i)
            canvas.add_annotation(line_at(i));
        // Only 50 of these 60 calls have a step to take; the other ten must do nothing. What is
        // left is the very first line, at y = 0.
        for (int i = 0; i < 60; ++i)
            canvas.undo();
        QCOMPARE(canvas.annotations.size(), 1u);
        QCOMPARE(canvas.annotations[0].points[0].y(), 0.0);
        // The 50 undone steps are all still there to redo, which brings the count from 1 back to
        // 51.
        for (int i = 0; i < 60; ++i)
            canvas.redo();
        QCOMPARE(canvas.annotations.size(), 51u);
    }

    void new_change_empties_redo() {
        AnnotationCanvas canvas(screenshot);
        canvas.add_annotation(line_at(1));
        canvas.add_annotation(line_at(2));
        canvas.undo();
        QCOMPARE(canvas.history().redo_count(), 1u);
        // The undone line at y = 2 is lost for good here, because redoing it would overwrite this
        // new line. The redo below therefore finds nothing, and the lines at 1 and 3 remain.
        canvas.add_annotation(line_at(3));
        QVERIFY((canvas.history().redo_count() == 0));
        canvas.redo();
        QCOMPARE(canvas.annotations.size(), 2u);
        QCOMPARE(canvas.annotations.back().points[0].y(), 3.0);
    }

    void undo_restores_the_next_marker_number() {
        AnnotationCanvas canvas(screenshot);
        canvas.set_tool("number");
        glimbrel::test::Pointer pointer(canvas);
        // The clicks fall at x = 15, 50 and 85. At 35 px apart they are out of reach of the
        // markers already there, so each places a new one.
        for (int i = 0; i < 3; ++i)
            pointer.click({15.0 + 35 * i, 50});
        QCOMPARE(canvas.annotations.size(), 3u);
        QCOMPARE(canvas.next_number(), 4);
        canvas.undo();
        QCOMPARE(canvas.next_number(), 3);
        QCOMPARE(canvas.annotations.size(), 2u);
        canvas.redo();
        QCOMPARE(canvas.next_number(), 4);
    }

    // A change made in place after the step was recorded is undone too.
    void snapshots_are_deep_copies() {
        AnnotationCanvas canvas(screenshot);
        canvas.annotations.push_back(line_at(10));
        canvas.select(0);
        // The nudge stores the list as it was before the move, and that is the state the undo
        // returns to.
        canvas.nudge_selected(5, 5);
        // This change records no step. If the stored state shared its data with the live list, the
        // line would still be blue after the undo.
        canvas.annotations[0].color = Qt::blue;
        canvas.undo();
        QCOMPARE(canvas.annotations[0].points[0], QPointF(10, 10));
        QCOMPARE(canvas.annotations[0].color, QColor(Qt::red));
    }

    // Both with a step to take: a line drawn and picked, then undone and redone.
    void undo_and_redo_clear_the_selection() {
        AnnotationCanvas canvas(screenshot);
        canvas.show();
        canvas.set_tool("line");
        glimbrel::test::Pointer pointer(canvas);
        pointer.drag({10, 20}, {90, 20});
        pointer.drag({10, 60}, {90, 60});
        QCOMPARE(canvas.annotations.size(), 2u);
        canvas.set_tool("arrow");
        // The second line is 40 px away, so the click picks the first one, at index 0.
        pointer.click({50, 20});
        QCOMPARE(canvas.selected_index(), 0);
        // The undo removes the second line only. The selected one still exists, yet the selection
        // is cleared all the same.
        canvas.undo();
        QCOMPARE(canvas.annotations.size(), 1u);
        QCOMPARE(canvas.selected_index(), -1);
        // Picking records no step, so the redo is still available after this click.
        pointer.click({50, 20});
        QCOMPARE(canvas.selected_index(), 0);
        canvas.redo();
        QCOMPARE(canvas.annotations.size(), 2u);
        QCOMPARE(canvas.selected_index(), -1);
    }

    void colour_applies_to_the_selection_only_when_it_differs_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("steps");
        // line_at draws in red, so choosing red again changes nothing and must not leave an empty
        // step in the history.
        QTest::newRow("same colour") << QColor(Qt::red) << 0;
        QTest::newRow("new colour") << QColor(Qt::green) << 1;
    }
    void colour_applies_to_the_selection_only_when_it_differs() {
        QFETCH(QColor, color);
        QFETCH(int, steps);
        AnnotationCanvas canvas(screenshot);
        canvas.annotations.push_back(line_at(10));
        canvas.select(0);
        canvas.set_color(color);
        // The current colour for new annotations follows the choice in both rows, whether or not a
        // step is recorded.
        QCOMPARE(canvas.current_color, color);
        QCOMPARE(canvas.annotations[0].color, color);
        QCOMPARE(static_cast<int>(canvas.history().undo_count()), steps);
    }

    void width_applies_when_the_toolbar_width_changes_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("own_width");
        QTest::addColumn<int>("new_width");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("font_size");
        // The canvas starts at width 6.
        QTest::newRow("unchanged toolbar width") << "text" << 2 << 6 << 0 << 99;
        // For kinds with text the width also sets the font size: 9 gives 40 and 14 gives 56. A
        // width without a size of its own, such as 7, gives 24. A line takes the new width but
        // keeps its 99.
        QTest::newRow("text takes the size of its width") << "text" << 6 << 9 << 1 << 40;
        QTest::newRow("arrow label too") << "arrowtext" << 6 << 14 << 1 << 56;
        QTest::newRow("not a preset") << "textbold" << 6 << 7 << 1 << 24;
        QTest::newRow("line keeps its size") << "line" << 6 << 2 << 1 << 99;
    }
    void width_applies_when_the_toolbar_width_changes() {
        QFETCH(QString, tool);
        QFETCH(int, own_width);
        QFETCH(int, new_width);
        QFETCH(int, steps);
        QFETCH(int, font_size);
        AnnotationCanvas canvas(screenshot);
        canvas.annotations.emplace_back(tool, Qt::red, own_width,
                                        QList<QPointF>{{10, 50}, {90, 50}}, "label", 99);
        canvas.select(0);
        canvas.set_width(new_width);
        QCOMPARE(static_cast<int>(canvas.history().undo_count()), steps);
        QCOMPARE(canvas.annotations[0].width, steps ? new_width : own_width);
        QCOMPARE(canvas.annotations[0].font_size, font_size);
    }

    void undo_while_typing_commits_then_undoes_the_text() {
        AnnotationCanvas canvas(screenshot);
        canvas.set_tool("text");
        // With the text tool a click on an empty place opens an entry field and adds no annotation
        // yet.
        glimbrel::test::Pointer(canvas).click({10, 10});
        QPlainTextEdit* entry = canvas.text_entry();
        QVERIFY(entry);
        // The blanks and the line break are there to show that the text is trimmed when it is
        // committed.
        entry->setPlainText("  typed\n");
        QSignalSpy added(&canvas, &AnnotationCanvas::annotation_added);
        // The open text is first committed as an annotation, which sends the signal, and that step
        // is then undone. The entry is closed by this, so `entry` is not used afterwards.
        canvas.undo();
        QCOMPARE(added.count(), 1);
        QVERIFY(canvas.annotations.empty());
        QVERIFY(!canvas.has_active_text());
        canvas.redo();
        QCOMPARE(canvas.annotations.size(), 1u);
        QCOMPARE(canvas.annotations[0].text, QStringLiteral("typed"));
        // The canvas is still at its starting width 6, which stands for 30 points.
        QCOMPARE(canvas.annotations[0].font_size, 30);
    }

    void entry_font_follows_the_width_at_the_zoom_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("point_size");
        // The size for the width is multiplied by the zoom, so that typed text looks as large as
        // the finished annotation, but it stops at 8 points to stay readable. Width 9 stands for
        // 40 points and shows them unchanged at zoom 1.
        QTest::newRow("never below 8") << 0.25 << 2 << 8;
        QTest::newRow("at zoom 1") << 1.0 << 9 << 40;
        QTest::newRow("half rounds to even") << 0.5 << 14 << 28;
        QTest::newRow("zoomed in") << 2.0 << 4 << 44;
    }
    void entry_font_follows_the_width_at_the_zoom() {
        QFETCH(double, zoom);
        QFETCH(int, width);
        QFETCH(int, point_size);
        AnnotationCanvas canvas(glimbrel::test::solid_pixmap(800, 800, Qt::gray), zoom);
        canvas.set_tool("text");
        glimbrel::test::Pointer(canvas).click({10, 10});
        QPlainTextEdit* entry = canvas.text_entry();
        QVERIFY(entry);
        // The width is set after the entry has been opened, so this checks that an open field
        // changes its font at once.
        canvas.set_width(width);
        QCOMPARE(entry->font().pointSize(), point_size);
    }
};

QTEST_MAIN(TestCanvasHistory)
#include "test_canvas_history.moc"
