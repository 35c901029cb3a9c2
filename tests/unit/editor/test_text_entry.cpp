// The inline text entry on its own: what finishing it announces, labels, and the style it
// keeps for a re-edit.
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include "editor/annotation.h"
#include "editor/annotation_style.h"
#include "editor/text_entry.h"

using glimbrel::editor::Annotation;
using glimbrel::editor::TextEntry;

// Each test makes its own TextEntry over the shared host widget and watches its signals with
// QSignalSpy, so an entry's state ends with its test. The order of calls is open or open_label,
// then text, then finish or abandon_label.
class TestTextEntry : public QObject {
    Q_OBJECT

    QWidget host;

  private slots:
    void init() { host.resize(400, 300); }

    // Qt Test runs the function of the same name without _data once for each row added here.
    void finishing_announces_the_trimmed_text_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("committed"); // empty: nothing announced
        QTest::newRow("plain") << "  two\nlines \n" << false << 1.0 << "two\nlines";
        QTest::newRow("bold, zoomed") << "x" << true << 2.0 << "x";
        QTest::newRow("blank") << " \n " << false << 1.0 << "";
    }
    void finishing_announces_the_trimmed_text() {
        QFETCH(QString, typed);
        QFETCH(bool, bold);
        QFETCH(double, zoom);
        QFETCH(QString, committed);
        TextEntry entry(host);
        QSignalSpy spy(&entry, &TextEntry::committed);
        QVERIFY(entry.open({30, 40}, bold, 6, zoom));
        QPlainTextEdit* edit = entry.widget();
        QVERIFY(edit);
        QCOMPARE(edit->parentWidget(), &host);
        // Positions are given unzoomed and the widget is placed at the zoomed point: {30, 40} at
        // zoom 2.0 puts it at (60, 80). The signal below must still carry (30, 40).
        QCOMPARE(edit->pos(), QPoint(int(30 * zoom), int(40 * zoom)));
        QCOMPARE(edit->font().bold(), bold);
        QCOMPARE(edit->styleSheet(), glimbrel::editor::text_entry_style());
        edit->setPlainText(typed);
        QVERIFY(entry.finish(zoom));
        // Blank text still finishes with true, but announces nothing: " \n " trims to an empty
        // string, so the spy must stay at 0. The line break inside "two\nlines" survives the
        // trimming.
        QCOMPARE(spy.count(), committed.isEmpty() ? 0 : 1);
        if (!committed.isEmpty()) {
            QCOMPARE(spy.at(0).at(0).toString(), committed);
            QCOMPARE(spy.at(0).at(1).toPointF(), QPointF(30, 40));
            QCOMPARE(spy.at(0).at(2).toBool(), bold);
        }
        // Finishing gives up the widget, so a second finish has nothing to work on and returns
        // false.
        QVERIFY(!entry.widget());
        QVERIFY(!entry.finish(zoom));
    }

    void a_label_is_announced_for_its_arrow_even_when_blank() {
        TextEntry entry(host);
        QSignalSpy committed(&entry, &TextEntry::committed);
        QSignalSpy labelled(&entry, &TextEntry::label_finished);
        const Annotation arrow("arrowtext", Qt::red, 6, {{100, 100}, {200, 100}});
        QVERIFY(entry.open_label(3, arrow, 1.0));
        QCOMPARE(entry.label_index(), 3);
        // Its first line on the label's baseline, 4 right of the tail and 2 above it, in the
        // text size of width 6 (30).
        const double ascent = QFontMetricsF(glimbrel::editor::annotation_font(30, false)).ascent();
        // The label's text starts at x 104 on baseline 98. The widget sits 4 further left and
        // higher than that, which gives 100 in x, and in y the baseline less the font's ascent and
        // another 4.
        QCOMPARE(entry.widget()->pos(), QPoint(100, int(98 - ascent - 4)));
        QVERIFY(entry.finish(1.0));
        // Unlike free text, a blank label is announced, with its arrow's index and an empty
        // string, so the receiver learns that the label is now empty. It must not also arrive as
        // committed text.
        QCOMPARE(labelled.count(), 1);
        QCOMPARE(labelled.at(0).at(0).toInt(), 3);
        QCOMPARE(labelled.at(0).at(1).toString(), QString());
        QCOMPARE(committed.count(), 0);
        QCOMPARE(entry.label_index(), -1);
    }

    void an_abandoned_label_says_nothing() {
        TextEntry entry(host);
        QSignalSpy labelled(&entry, &TextEntry::label_finished);
        entry.open_label(0, Annotation("arrowtext", Qt::red, 6, {{50, 50}, {90, 90}}), 1.0);
        // Text is typed first, so that the silence comes from abandoning the label and not from an
        // empty entry.
        entry.widget()->setPlainText("gone");
        entry.abandon_label();
        QVERIFY(!entry.widget());
        QVERIFY(!entry.finish(1.0));
        QCOMPARE(labelled.count(), 0);
    }

    void a_hidden_entry_is_not_finished() {
        TextEntry entry(host);
        QSignalSpy committed(&entry, &TextEntry::committed);
        entry.open({0, 0}, false, 6, 1.0);
        entry.widget()->setPlainText("kept");
        entry.widget()->hide();
        // Finishing a hidden entry is refused and leaves the widget in place; otherwise the typed
        // text would be announced or lost while out of sight.
        QVERIFY(!entry.finish(1.0));
        QCOMPARE(committed.count(), 0);
        QVERIFY(entry.widget());
    }

    void width_resizes_the_open_entry() {
        TextEntry entry(host);
        entry.open({0, 0}, false, 6, 0.5);
        // The zoom is passed again because the widget's font has the zoomed size: width 14 at zoom
        // 0.5 must show as 28 points.
        entry.set_width(14, 0.5);
        QCOMPARE(entry.widget()->font().pointSize(), 28);
    }

    void the_kept_style_is_handed_back_once() {
        TextEntry entry(host);
        QVERIFY(!entry.take_kept_style());
        entry.keep_style({Qt::blue, 9});
        // Taking the style also clears it, so the same call gives nothing before keep_style and
        // nothing the second time.
        const auto kept = entry.take_kept_style();
        QVERIFY(kept);
        QCOMPARE(kept->color, QColor(Qt::blue));
        QCOMPARE(kept->width, 9);
        QVERIFY(!entry.take_kept_style());
    }
};

QTEST_MAIN(TestTextEntry)
#include "test_text_entry.moc"
