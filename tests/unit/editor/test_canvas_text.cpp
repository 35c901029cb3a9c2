// Text typed straight onto the canvas: opening, growing, committing, arrow labels, re-editing
// and pasted text.
#include "canvas_test_bed.h"
#include "editor/annotation_style.h"
#include "pointer.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using glimbrel::editor::Annotation;
using glimbrel::editor::annotation_font;
using glimbrel::editor::AnnotationCanvas;
using glimbrel::test::BLUE;
using glimbrel::test::painted;
using glimbrel::test::Pointer;
using glimbrel::test::solid_pixmap;
using Points = QList<QPointF>;

namespace {

// Measures in picture points, free of the zoom, so expected baselines can be built from it at any
// zoom: the baseline lies one ascent below the top of the line.
double ascent(int size, bool bold = false) {
    return QFontMetricsF(annotation_font(size, bold)).ascent();
}

// Return is pressed between lines but not after the last, so {"one", "two", "three"} gives two
// Returns and exactly three lines. An empty string types nothing but still gets its own line.
void type_lines(QWidget* entry, const QStringList& lines) {
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(entry, Qt::Key_Return);
        QTest::keyClicks(entry, lines[i]);
    }
}

} // namespace

// moc requires QObject to be the first base, so the test bed has to stay second.
class TestCanvasText : public QObject, glimbrel::test::CanvasTestBed {
    Q_OBJECT

    static void add_zoom_rows() {
        // Kept out of the private slots because Qt Test would run it there as a test of its own.
        // The column and rows go to whichever data function calls it.
        QTest::addColumn<double>("zoom");
        QTest::newRow("0.5") << 0.5;
        QTest::newRow("1") << 1.0;
        QTest::newRow("2") << 2.0;
    }

  private slots:
    // Qt Test pairs this with the test of the same name less "_data" and runs that once per row,
    // here two tools at three zooms, so six runs.
    void typed_text_is_committed_by_the_next_press_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("tool");
        for (const double zoom : {0.5, 1.0, 2.0}) {
            const QByteArray z = " at " + QByteArray::number(zoom);
            QTest::newRow("text" + z) << zoom << "text";
            QTest::newRow("bold" + z) << zoom << "textbold";
        }
    }
    void typed_text_is_committed_by_the_next_press() {
        QFETCH(double, zoom);
        QFETCH(QString, tool);
        const bool bold = tool == QLatin1String("textbold");
        AnnotationCanvas canvas(black, zoom);
        canvas.set_tool(tool);
        canvas.set_color(BLUE);
        canvas.show();
        QSignalSpy added(&canvas, &AnnotationCanvas::annotation_added);
        Pointer pointer(canvas);
        const QPointF at(40, 60);
        pointer.click(at);
        QVERIFY(canvas.has_active_text());
        QPlainTextEdit* entry = canvas.text_entry();
        // The entry is a child widget placed in widget pixels, so the picture point is scaled:
        // (40, 60) gives (20, 30) at 0.5 and (80, 120) at 2.
        QCOMPARE(entry->pos(), QPoint(int(40 * zoom), int(60 * zoom)));
        QCOMPARE(entry->font().bold(), bold);
        // The font is scaled like the position: 30 points show as 15 at 0.5 and as 60 at 2.
        QCOMPARE(entry->font().pointSize(), int(std::nearbyint(30 * zoom)));
        QCOMPARE(entry->lineWrapMode(), QPlainTextEdit::NoWrap);
        QTest::keyClicks(entry, "Hi there");
        // The press lands well away from the entry. It must commit the text and do no more, though
        // a text tool is still chosen that would otherwise open a new entry here.
        pointer.click(QPointF(200, 250));
        QCOMPARE(added.count(), 1);
        QCOMPARE(canvas.annotations.size(), 1u);
        const Annotation& ann = canvas.annotations[0];
        QCOMPARE(glimbrel::editor::kind_name(ann.tool), tool);
        QCOMPARE(ann.text, QStringLiteral("Hi there"));
        QCOMPARE(ann.font_size, 30);
        QCOMPARE(ann.color, BLUE);
        // Stored points are baselines in picture coordinates, so the same value holds at every
        // zoom. The text begins 4 right of and 4 below the entry's corner: (40, 60) becomes x 44
        // and y 64 plus the ascent.
        QCOMPARE(ann.points, (Points{{44, 64 + ascent(30, bold)}}));
        QCOMPARE(canvas.selected_index(), -1);
        QCOMPARE(canvas.history().undo_count(), 1u);
        // The press that committed only ended the entry.
        QVERIFY(!canvas.has_active_text());
        // Blue glyphs now stand where the entry was.
        const QImage image = painted(canvas);
        // The box is in picture coordinates; each of its points is scaled to a widget pixel below.
        // At 2 every second pixel is sampled, and at 0.5 a pixel may count more than once, so the
        // count only serves as a rough lower bound.
        const QRect box = glimbrel::editor::text_bounding_rect(ann).toRect();
        int blue = 0;
        for (int y = box.top(); y < box.bottom(); ++y)
            for (int x = box.left(); x < box.right(); ++x) {
                const QRgb px = image.pixel((QPointF(x, y) * zoom).toPoint());
                // The comparison adds 0 or 1. The low red limit keeps white pixels out, which have
                // as much blue as the glyphs.
                blue += qBlue(px) > 150 && qRed(px) < 60;
            }
        QVERIFY2(blue > 20, qPrintable(QString::number(blue)));
    }

    void blank_entry_leaves_nothing_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("tool");
        QTest::newRow("text at 1") << 1.0 << "text";
        QTest::newRow("arrow label at 0.5") << 0.5 << "arrowtext";
        QTest::newRow("arrow label at 2") << 2.0 << "arrowtext";
    }
    void blank_entry_leaves_nothing() {
        QFETCH(double, zoom);
        QFETCH(QString, tool);
        AnnotationCanvas canvas(black, zoom);
        canvas.set_tool(tool);
        canvas.show();
        Pointer pointer(canvas);
        if (tool == QLatin1String("arrowtext")) {
            // The arrow enters the list and the history at the release, before anything is typed.
            // A blank label therefore has to take back both the arrow and its undo step, whereas a
            // blank text has nothing to take back.
            pointer.drag(QPointF(100, 200), QPointF(300, 200));
            QCOMPARE(canvas.annotations.size(), 1u);
            QCOMPARE(canvas.history().undo_count(), 1u);
            QCOMPARE(canvas.text().label_index(), 0);
        } else {
            pointer.click(QPointF(100, 100));
        }
        QVERIFY(canvas.has_active_text());
        // Two Returns and three spaces in all: the entry is not empty, yet holds only white space,
        // which must count as blank.
        type_lines(canvas.text_entry(), {"  ", " ", ""});
        pointer.click(QPointF(20, 20));
        canvas.set_tool("rect");
        QVERIFY(canvas.annotations.empty());
        QVERIFY((canvas.history().undo_count() == 0));
        QVERIFY(!canvas.has_active_text());
        // The drag selected the new arrow, so the selection must go along with it or it would
        // point at an index that no longer exists.
        QCOMPARE(canvas.selected_index(), -1);
    }

    // The label belongs to its arrow's step; its entry's first line lies on the label's
    // baseline, 4 right of the tail and 2 above it.
    void arrow_label_is_part_of_the_arrow_data() { add_zoom_rows(); }
    void arrow_label_is_part_of_the_arrow() {
        QFETCH(double, zoom);
        AnnotationCanvas canvas(black, zoom);
        canvas.set_tool("arrowtext");
        canvas.set_color(BLUE);
        canvas.show();
        Pointer pointer(canvas);
        pointer.drag(QPointF(100, 200), QPointF(300, 120));
        QVERIFY(canvas.has_active_text());
        QPlainTextEdit* entry = canvas.text_entry();
        // The label's baseline is 200 - 2 = 198 and its left edge 104. Taking off the ascent and
        // the inset of 4 on both axes gives the entry's corner in picture coordinates, which is
        // then scaled and cut to whole pixels.
        QCOMPARE(entry->pos(), QPoint(100 * zoom, int((198 - ascent(30) - 4) * zoom)));
        QVERIFY(!entry->font().bold());
        QTest::keyClicks(entry, "look");
        // Changing the tool commits too. Unlike the press elsewhere, it leaves a selection
        // standing, here the arrow's.
        canvas.set_tool("arrow");
        QCOMPARE(canvas.annotations.size(), 1u);
        QCOMPARE(canvas.annotations[0].text, QStringLiteral("look"));
        QCOMPARE(canvas.annotations[0].font_size, 30);
        QCOMPARE(canvas.history().undo_count(), 1u);
        QCOMPARE(canvas.selected_index(), 0);
        // One undo removes arrow and label together, since the label added no step of its own.
        canvas.undo();
        QVERIFY(canvas.annotations.empty());
    }

    // What is typed looks as it will once committed, at every zoom, for texts and labels,
    // also where the line runs past the picture's right edge: outline and place from the
    // first key on. Only the caret differs.
    void typing_shows_the_finished_look_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QPointF>("at");
        QTest::newRow("text at 1") << 1.0 << "text" << QPointF(40, 60);
        QTest::newRow("bold at 0.5") << 0.5 << "textbold" << QPointF(40, 60);
        QTest::newRow("text at 2") << 2.0 << "text" << QPointF(40, 60);
        // The picture is 400 wide, so a line begun at 300 has only 100 left. Neither the entry nor
        // the finished text may wrap or shift to fit.
        QTest::newRow("past the right edge") << 1.0 << "text" << QPointF(300, 60);
        QTest::newRow("label at 1") << 1.0 << "arrowtext" << QPointF(60, 200);
        QTest::newRow("label at 2") << 2.0 << "arrowtext" << QPointF(60, 200);
    }
    void typing_shows_the_finished_look() {
        QFETCH(double, zoom);
        QFETCH(QString, tool);
        QFETCH(QPointF, at);
        // Red on red: without its outline the text would not be seen at all.
        AnnotationCanvas canvas(solid_pixmap(400, 300, Qt::red), zoom);
        canvas.set_tool(tool);
        canvas.set_color(Qt::red);
        canvas.show();
        Pointer pointer(canvas);
        if (tool == QLatin1String("arrowtext"))
            pointer.drag(at, at + QPointF(200, 60));
        else
            pointer.click(at);
        QVERIFY(canvas.has_active_text());
        QTest::keyClicks(canvas.text_entry(), "Wide words");
        // A label's arrow is still selected, and its frame and handles would be painted over. The
        // selection is cleared before both pictures so that only the text can differ; the entry
        // stays open, as the commit below proves.
        canvas.clear_selection();
        const QImage typing = painted(canvas);
        QVERIFY(canvas.commit_text());
        canvas.clear_selection();
        const QImage finished = painted(canvas);
        QCOMPARE(canvas.annotations.size(), 1u);

        // The first letter's outline stands where the finished one does.
        int white = 0;
        int differing = 0;
        for (int y = 0; y < finished.height(); ++y)
            for (int x = 0; x < finished.width(); ++x) {
                // Pure red has no green, so neither the picture nor the letters' fill is counted,
                // only the white outline.
                white += qGreen(finished.pixel(x, y)) > 200;
                // The tolerance of 90 lets soft glyph edges vary a little, while a misplaced
                // stroke, white against red, still counts.
                differing += !glimbrel::test::near(typing.pixel(x, y), finished.pixel(x, y), 90);
            }
        QVERIFY2(white > 100, qPrintable(QString::number(white)));
        // The caret: two pixels wide, one line high.
        const int caret = int(3 * 40 * zoom);
        QVERIFY2(differing <= caret,
                 qPrintable(QString("%1 pixels differ, caret %2").arg(differing).arg(caret)));
    }

    // Three lines size the entry at once from the line spacing; it never narrows again.
    void entry_grows_with_its_lines() {
        AnnotationCanvas canvas(solid_pixmap(600, 400, Qt::black));
        canvas.set_tool("text");
        canvas.show();
        Pointer(canvas).click(QPointF(20, 40));
        QPlainTextEdit* entry = canvas.text_entry();
        const int start_height = entry->height();
        // A single line gets 1.8 times its point size plus 8: 54 + 8 = 62.
        QCOMPARE(start_height, int(30 * 1.8) + 8);
        type_lines(entry, {"one", "two", "three"});
        const double spacing = QFontMetricsF(entry->font()).lineSpacing();
        // Polled, since the new height may only arrive once events are handled. With a line
        // spacing of 46, for example, it would be 138 + 4 + 8 = 150.
        QTRY_COMPARE(entry->height(), int(3 * spacing + 2 * 2 + 8));
        // Had the entry scrolled while it was still too low, its first line would now be hidden.
        QCOMPARE(entry->verticalScrollBar()->value(), 0);
        const int wide = entry->width();
        QVERIFY(wide >= 100);
        // Typing over the selection leaves a single line. The height falls back to the one-line
        // value, while the width reached before must stay.
        entry->selectAll();
        QTest::keyClicks(entry, "x");
        QTRY_COMPARE(entry->height(), int(std::max(1.8 * 30, spacing) + 8));
        QCOMPARE(entry->width(), wide);
    }

    void entry_font_follows_the_zoom_with_a_floor_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("display");
        QTest::addColumn<int>("stored");
        // The width sets a size of 16, which would show as 4 points at 0.25. The floor raises the
        // display to 8, but the commit must still store 16.
        QTest::newRow("8 points at 0.25") << 0.25 << 2 << 8 << 16;
        QTest::newRow("halves to even at 0.5") << 0.5 << 14 << 28 << 56;
        // Width 4 stands for 22 points, and 22 * 0.75 = 16.5 lies midway between two sizes; the
        // even one, 16, is taken.
        QTest::newRow("16.5 halves down to even") << 0.75 << 4 << 16 << 22;
        QTest::newRow("22.5 halves down to even") << 0.75 << 6 << 22 << 30;
        QTest::newRow("31.5 halves up to even") << 0.75 << 14 << 42 << 56;
        QTest::newRow("doubled at 2") << 2.0 << 6 << 60 << 30;
    }
    void entry_font_follows_the_zoom_with_a_floor() {
        QFETCH(double, zoom);
        QFETCH(int, width);
        QFETCH(int, display);
        QFETCH(int, stored);
        AnnotationCanvas canvas(solid_pixmap(800, 600, Qt::black), zoom);
        canvas.set_tool("text");
        canvas.set_width(width);
        canvas.show();
        Pointer pointer(canvas);
        pointer.click(QPointF(200, 200));
        QPlainTextEdit* entry = canvas.text_entry();
        QCOMPARE(entry->font().pointSize(), display);
        const int x = int(200 * zoom);
        // The click has equal coordinates, so x serves for both. The entry reaches to the canvas's
        // right edge but is at least 100 wide: at 0.25 the canvas is 200 wide and x is 50, which
        // leaves 150, and the height is int(14.4) + 8 = 22.
        QCOMPARE(entry->geometry(),
                 QRect(x, x, std::max(100, canvas.width() - x), int(display * 1.8) + 8));
        QTest::keyClicks(entry, "a");
        canvas.set_tool("rect");
        // The stored size comes from the width, not from the display size scaled back: 8 / 0.25
        // would give 32 in the first row instead of 16.
        QCOMPARE(canvas.annotations[0].font_size, stored);
    }

    // Re-editing takes the text out of the list, borrows its colour and width and commits
    // it on top at the size of its width; two undos give back the text as it was.
    void re_edit_moves_the_text_to_the_top_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("double_click");
        for (const double zoom : {0.5, 1.0, 2.0}) {
            const QByteArray z = " at " + QByteArray::number(zoom);
            QTest::newRow("second press" + z) << zoom << false;
            QTest::newRow("double-click" + z) << zoom << true;
        }
    }
    void re_edit_moves_the_text_to_the_top() {
        QFETCH(double, zoom);
        QFETCH(bool, double_click);
        AnnotationCanvas canvas(black, zoom);
        canvas.show();
        // Resized by its handle to 55 points; its width's size is 40.
        canvas.annotations.emplace_back("textbold", BLUE, 9, Points{{40, 100}}, "first", 55);
        // Put straight into the list, both annotations leave the history empty, so the undo counts
        // below belong to the re-edit alone. The rectangle comes second so that the text's move
        // from index 0 to 1 can be seen.
        canvas.annotations.emplace_back("rect", Qt::green, 6, Points{{200, 50}, {300, 150}});
        Pointer pointer(canvas);
        const QPointF inside(60, 90);
        if (double_click) {
            pointer.double_click(inside);
        } else {
            // The first press only selects the text; a press on the text already selected opens
            // it.
            pointer.click(inside);
            QCOMPARE(canvas.selected_index(), 0);
            QVERIFY(!canvas.has_active_text());
            pointer.click(inside);
        }
        QVERIFY(canvas.has_active_text());
        QCOMPARE(canvas.annotations.size(), 1u);
        // Taking the text out is a step of its own, recorded before anything is typed.
        QCOMPARE(canvas.history().undo_count(), 1u);
        QCOMPARE(canvas.selected_index(), -1);
        QCOMPARE(canvas.current_color, BLUE);
        QCOMPARE(canvas.current_width, 9);
        QPlainTextEdit* entry = canvas.text_entry();
        QCOMPARE(entry->toPlainText(), QStringLiteral("first"));
        QVERIFY(entry->font().bold());
        // The entry already uses the width's 40 points rather than the 55 from resizing: 20 at 0.5
        // and 80 at 2.
        QCOMPARE(entry->font().pointSize(), int(std::nearbyint(40 * zoom)));
        QTest::keyClicks(entry, " more");
        canvas.set_tool("arrow");
        QCOMPARE(canvas.annotations.size(), 2u);
        const Annotation& edited = canvas.annotations[1];
        QCOMPARE(glimbrel::editor::kind_name(edited.tool), QStringLiteral("textbold"));
        QCOMPARE(edited.text, QStringLiteral("first more"));
        QCOMPARE(edited.font_size, 40);
        QCOMPARE(edited.color, BLUE);
        QCOMPARE(edited.width, 9);
        QCOMPARE(edited.points.first().x(), 40.0);
        // The colour and width borrowed from the text are given back on commit, so the next
        // annotation is drawn with the user's own settings.
        QCOMPARE(canvas.current_color, glimbrel::editor::DEFAULT_COLOR);
        QCOMPARE(canvas.current_width, 6);
        QCOMPARE(canvas.history().undo_count(), 2u);
        // The first undo takes back the commit and leaves the state during editing, the rectangle
        // alone. The second brings the old text back to its place below the rectangle, with its 55
        // points.
        canvas.undo();
        QCOMPARE(canvas.annotations.size(), 1u);
        QCOMPARE(glimbrel::editor::kind_name(canvas.annotations[0].tool), QStringLiteral("rect"));
        canvas.undo();
        QCOMPARE(canvas.annotations.size(), 2u);
        QCOMPARE(canvas.annotations[0].text, QStringLiteral("first"));
        QCOMPARE(canvas.annotations[0].font_size, 55);
    }

    // The typed label must not land on another annotation once the list has shifted.
    void delete_while_labelling_discards_the_label() {
        AnnotationCanvas canvas(black);
        canvas.show();
        // This line takes index 0 and the arrow index 1. It is the annotation a leftover label
        // could wrongly reach after the deletion.
        canvas.annotations.emplace_back("line", BLUE, 6, Points{{20, 20}, {200, 20}});
        canvas.set_tool("arrowtext");
        Pointer pointer(canvas);
        pointer.drag(QPointF(100, 200), QPointF(300, 200));
        QCOMPARE(canvas.selected_index(), 1);
        QTest::keyClicks(canvas.text_entry(), "abc");
        canvas.delete_selected();
        QVERIFY(!canvas.has_active_text());
        // A tool change commits any open entry, so "abc" would surface here if the deletion had
        // merely hidden it.
        canvas.set_tool("arrow");
        QCOMPARE(canvas.annotations.size(), 1u);
        QVERIFY(canvas.annotations[0].text.isEmpty());
        // The arrow returns as it was when deleted, without the words typed but never committed.
        canvas.undo();
        QCOMPARE(canvas.annotations.size(), 2u);
        QCOMPARE(glimbrel::editor::kind_name(canvas.annotations[1].tool),
                 QStringLiteral("arrowtext"));
        QVERIFY(canvas.annotations[1].text.isEmpty());
    }

    void pasted_text_is_trimmed_and_centred_data() {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("text"); // empty: nothing is made
        QTest::newRow("spaces and line feeds around") << QSize(400, 300) << " \n hello world \n"
                                                      << "hello world";
        QTest::newRow("small image keeps a margin") << QSize(60, 40) << "wide text"
                                                    << "wide text";
        QTest::newRow("blank") << QSize(400, 300) << " \n\t "
                               << "";
    }
    void pasted_text_is_trimmed_and_centred() {
        QFETCH(QSize, image);
        QFETCH(QString, pasted);
        QFETCH(QString, text);
        // At 0.5 the widget is half the picture's size, so centring by widget pixels instead of
        // picture coordinates would fail the checks below.
        AnnotationCanvas canvas(solid_pixmap(image.width(), image.height(), Qt::black), 0.5);
        canvas.annotations.emplace_back("line", BLUE, 6, Points{{0, 0}, {10, 10}});
        // With another annotation selected beforehand, the later check shows that the pasted text
        // takes the selection over.
        canvas.select(0);
        QSignalSpy added(&canvas, &AnnotationCanvas::annotation_added);
        canvas.paste_text_annotation(pasted);
        if (text.isEmpty()) {
            QCOMPARE(canvas.annotations.size(), 1u);
            QVERIFY((canvas.history().undo_count() == 0));
            QCOMPARE(added.count(), 0);
            return;
        }
        QCOMPARE(canvas.annotations.size(), 2u);
        const Annotation& ann = canvas.annotations[1];
        QCOMPARE(glimbrel::editor::kind_name(ann.tool), QStringLiteral("text"));
        QCOMPARE(ann.text, text);
        QCOMPARE(ann.font_size, 30);
        QCOMPARE(canvas.selected_index(), 1);
        QCOMPARE(canvas.history().undo_count(), 1u);
        QCOMPARE(added.count(), 1);
        const double rise = ascent(30);
        const QPointF base = ann.points.first();
        // Centred text has its baseline half an ascent below the middle: 150 + rise / 2 for a
        // height of 300. In the small picture centring would push the text past the edge, so it
        // starts 10 from the left with its top 10 down.
        if (image.width() > 200) {
            const QRectF box = glimbrel::editor::text_bounding_rect(ann);
            QVERIFY2(std::abs(box.center().x() - image.width() / 2.0) < 1,
                     qPrintable(QString::number(box.center().x())));
            QCOMPARE(base.y(), image.height() / 2.0 + rise / 2);
        } else {
            QCOMPARE(base, QPointF(10, rise + 10));
        }
    }
};

// Supplies main() with the application object that widgets need. The moc file has to be included
// after the class because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestCanvasText)
#include "test_canvas_text.moc"
