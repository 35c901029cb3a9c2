// An editor's capture in recent captures: every kind of annotation comes back as an
// editable object, edits reach the disk within a second, a close marks the capture closed,
// and a reopened editor starts its history at what was kept.
#include "canvas_test_bed.h"
#include "editor/editor_window.h"
#include "editor/kept_capture.h"
#include "pointer.h"
#include "recent/capture_store.h"

#include <QPlainTextEdit>
#include <QTest>

#include <filesystem>

using glimbrel::editor::Annotation;
using glimbrel::editor::EditorWindow;
using glimbrel::editor::Kind;
namespace recent = glimbrel::recent;
namespace editor = glimbrel::editor;

Q_DECLARE_METATYPE(Annotation)

namespace {

// The record on disk, as the next start of the program would read it.
std::optional<recent::Capture> on_disk(const std::string& id) {
    for (const recent::Capture& capture : recent::list_captures())
        if (capture.id == id)
            return capture;
    return std::nullopt;
}

std::unique_ptr<EditorWindow> editor_on(const QPixmap& picture) {
    auto window = std::make_unique<EditorWindow>(picture);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    return window;
}

} // namespace

class TestKeptCapture : public QObject, glimbrel::test::CanvasTestBed {
    Q_OBJECT

  private slots:
    void every_kind_comes_back_data() {
        QTest::addColumn<Annotation>("annotation");
        const QColor see_through(10, 200, 30, 120);
        QTest::newRow("arrow") << Annotation(Kind::arrow, Qt::red, 6, {{10.5, 20.25}, {200, 90}});
        QTest::newRow("arrowtext") << Annotation(Kind::arrowtext, see_through, 9, {{1, 2}, {3, 4}},
                                                 QString::fromUtf8("Zwei\nZeilen ü €"), 40);
        QTest::newRow("line") << Annotation(Kind::line, Qt::blue, 2, {{0, 0}, {399, 299}});
        QTest::newRow("rect filled")
            << Annotation(Kind::rect, see_through, 14, {{50, 60}, {10, 20}}, {}, 24, 0, true);
        QTest::newRow("ellipse") << Annotation(Kind::ellipse, Qt::green, 4, {{5, 5}, {80, 40}});
        QTest::newRow("pen") << Annotation(Kind::pen, Qt::black, 6,
                                           {{1.0 / 3, 2.0 / 3}, {7.125, 8}, {9, 10.000001}});
        QTest::newRow("marker") << Annotation(Kind::marker, Qt::yellow, 14, {{0, 0}, {30, 0}});
        QTest::newRow("text") << Annotation(Kind::text, Qt::white, 6, {{40, 80}}, "\"quoted\"", 30);
        QTest::newRow("textbold") << Annotation(Kind::textbold, Qt::magenta, 6, {{40, 80}},
                                                "bold\n", 200);
        QTest::newRow("blur") << Annotation(Kind::blur, Qt::red, 6, {{100, 100}, {150, 130}});
        QTest::newRow("number") << Annotation(Kind::number, Qt::cyan, 9, {{20, 20}}, {}, 24, 7);
    }
    // Through the store and back, in a reopened editor: the same annotation, selectable.
    void every_kind_comes_back() {
        QFETCH(Annotation, annotation);
        std::string id;
        {
            auto window = editor_on(black);
            window->canvas->add_annotation(annotation);
            id = window->capture_id();
            window->close();
        }
        const auto kept = recent::load_capture(id);
        QVERIFY(kept);
        EditorWindow reopened(*kept);
        QCOMPARE(reopened.canvas->annotations, std::vector<Annotation>{annotation});
        reopened.canvas->select_last();
        QCOMPARE(reopened.canvas->selected_index(), 0);
    }

    // Each change is on disk within a second, without the window closing.
    void edits_reach_the_disk_within_a_second() {
        auto window = editor_on(black);
        const std::string id = window->capture_id();
        window->canvas->add_annotation(Annotation(Kind::rect, Qt::red, 6, {{10, 10}, {90, 60}}));
        QTRY_VERIFY_WITH_TIMEOUT(on_disk(id) && on_disk(id)->marks.size() == 1, 1000);
        QCOMPARE(on_disk(id)->closed, 0);
        window->canvas->select_last();
        window->canvas->nudge_selected(5, 0);
        QTRY_VERIFY_WITH_TIMEOUT(on_disk(id)->marks[0].points[0] == QPointF(15, 10), 1000);
        window->close();
        QVERIFY(recent::wait_for_writes());
        QVERIFY(on_disk(id)->closed > 0);
    }

    // Text still being typed when the editor closes is kept too.
    void a_close_keeps_the_text_being_typed() {
        auto window = editor_on(black);
        window->show();
        const std::string id = window->capture_id();
        window->_try_tool("text");
        glimbrel::test::Pointer(*window->canvas).click(QPointF(40, 60));
        QVERIFY(window->canvas->has_active_text());
        QTest::keyClicks(window->canvas->text_entry(), "still typing");
        window->close();
        const auto kept = recent::load_capture(id);
        QVERIFY(kept);
        QCOMPARE(kept->record.marks.size(), 1u);
        QCOMPARE(kept->record.marks[0].text, "still typing");
    }

    // The reopened editor edits the same capture; undo goes back to what was kept, no further.
    void a_reopened_editor_starts_its_history_there() {
        const std::vector<Annotation> drawn = {
            Annotation(Kind::number, Qt::red, 6, {{20, 20}}, {}, 24, 1),
            Annotation(Kind::number, Qt::red, 6, {{60, 20}}, {}, 24, 2),
        };
        std::string id;
        {
            auto window = editor_on(black);
            id = window->capture_id();
            window->canvas->restore_annotations(drawn, 3);
            window->close();
        }
        QCOMPARE(recent::last_closed()->id, id);
        const auto kept = recent::load_capture(id);
        QVERIFY(kept);
        EditorWindow reopened(*kept);
        QCOMPARE(reopened.capture_id(), id);
        editor::AnnotationCanvas& canvas = *reopened.canvas;
        QCOMPARE(canvas.next_number(), 3);
        canvas.select_last();
        canvas.delete_selected();
        QCOMPARE(canvas.annotations.size(), 1u);
        QTRY_VERIFY_WITH_TIMEOUT(on_disk(id)->marks.size() == 1, 1000);
        canvas.undo();
        canvas.undo();
        QCOMPARE(canvas.annotations, drawn);
        // Open again, it is no longer the last closed one.
        QVERIFY(!recent::last_closed() || recent::last_closed()->id != id);
    }

    // A crop gives the capture a new picture and leaves the annotations in its pixels.
    void a_crop_keeps_the_cropped_picture() {
        auto window = editor_on(black);
        const std::string id = window->capture_id();
        window->canvas->add_annotation(Annotation(Kind::rect, Qt::red, 6, {{10, 10}, {90, 60}}));
        window->_on_crop(glimbrel::test::solid_pixmap(120, 80, Qt::green));
        window->close();
        const auto kept = recent::load_capture(id);
        QVERIFY(kept);
        QCOMPARE(kept->picture.size(), QSize(120, 80));
        QCOMPARE(kept->picture.pixelColor(5, 5), QColor(Qt::green));
        QVERIFY(kept->record.marks.empty());
        QCOMPARE(kept->record.size, QSize(120, 80));
    }
};

QTEST_MAIN(TestKeptCapture)
#include "test_kept_capture.moc"
