// The inline text entry on its own: what finishing it announces, labels, and the style it
// keeps for a re-edit.
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include "editor/text_entry.h"

using glimbrel::editor::TextEntry;

// The host is shared by the tests, while each test builds its own TextEntry over it. The host is
// never shown, so the entry's widget is not visible in Qt's sense either, and finishing cannot
// depend on isVisible().
class TestTextEntry : public QObject {
    Q_OBJECT

    QWidget host;

  private slots:
    void init() { host.resize(400, 300); }

    void finishing_announces_the_trimmed_text_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("committed"); // empty: nothing announced
        QTest::newRow("plain") << "  two\nlines \n" << false << 1.0 << "two\nlines";
        QTest::newRow("bold, zoomed") << "x" << true << 2.0 << "x";
        // Trimming leaves nothing here, so finishing still closes the entry but announces no text.
        QTest::newRow("blank") << " \n " << false << 1.0 << "";
    }
    void finishing_announces_the_trimmed_text() {
        QFETCH(QString, typed);
        QFETCH(bool, bold);
        QFETCH(double, zoom);
        QFETCH(QString, committed);
        TextEntry entry(host);
        QSignalSpy spy(&entry, &TextEntry::committed);
        QVERIFY(entry.open({30, 40}, bold, 6, Qt::blue, zoom));
        QPlainTextEdit* edit = entry.widget();
        QVERIFY(edit);
        QCOMPARE(edit->parentWidget(), &host);
        // The point handed to open() is scaled to place the widget: at zoom 2.0, (30, 40) becomes
        // (60, 80). The signal checked further down carries the unscaled (30, 40).
        QCOMPARE(edit->pos(), QPoint(int(30 * zoom), int(40 * zoom)));
        QCOMPARE(edit->font().bold(), bold);
        QVERIFY(edit->styleSheet().contains(QColor(Qt::blue).name()));
        edit->setPlainText(typed);
        // True means that an open entry was closed, not that text was announced; the blank row
        // gets true as well.
        QVERIFY(entry.finish(zoom));
        QCOMPARE(spy.count(), committed.isEmpty() ? 0 : 1);
        if (!committed.isEmpty()) {
            QCOMPARE(spy.at(0).at(0).toString(), committed);
            QCOMPARE(spy.at(0).at(1).toPointF(), QPointF(30, 40));
            QCOMPARE(spy.at(0).at(2).toBool(), bold);
        }
        QVERIFY(!entry.widget());
        // With the widget gone there is nothing left to finish, so a second call cannot announce
        // the text again.
        QVERIFY(!entry.finish(zoom));
    }

    void a_label_is_announced_for_its_arrow_even_when_blank() {
        TextEntry entry(host);
        QSignalSpy committed(&entry, &TextEntry::committed);
        QSignalSpy labelled(&entry, &TextEntry::label_finished);
        QVERIFY(entry.open_label(3, {100, 100}, 6, Qt::red, 1.0));
        QCOMPARE(entry.label_index(), 3);
        // Just above and right of the tail, by half the text size of width 6 (30).
        QCOMPARE(entry.widget()->pos(), QPoint(104, 85));
        QVERIFY(entry.finish(1.0));
        QCOMPARE(labelled.count(), 1);
        QCOMPARE(labelled.at(0).at(0).toInt(), 3);
        // A label reports even an empty text together with its arrow's index, where free text
        // would be dropped. It uses its own signal, so the one for free text stays quiet.
        QCOMPARE(labelled.at(0).at(1).toString(), QString());
        QCOMPARE(committed.count(), 0);
        // -1 stands for no open label, since 0 is a real index and is used as one in the next
        // test.
        QCOMPARE(entry.label_index(), -1);
    }

    void an_abandoned_label_says_nothing() {
        TextEntry entry(host);
        QSignalSpy labelled(&entry, &TextEntry::label_finished);
        entry.open_label(0, {50, 50}, 6, Qt::red, 1.0);
        entry.widget()->setPlainText("gone");
        // This closes the entry while it still holds text, so the finish() below finds nothing to
        // announce.
        entry.abandon_label();
        QVERIFY(!entry.widget());
        QVERIFY(!entry.finish(1.0));
        QCOMPARE(labelled.count(), 0);
    }

    void a_hidden_entry_is_not_finished() {
        TextEntry entry(host);
        QSignalSpy committed(&entry, &TextEntry::committed);
        entry.open({0, 0}, false, 6, Qt::red, 1.0);
        entry.widget()->setPlainText("kept");
        // The explicit hide() is what makes finish() return false; it then leaves the widget in
        // place.
        entry.widget()->hide();
        QVERIFY(!entry.finish(1.0));
        QCOMPARE(committed.count(), 0);
        QVERIFY(entry.widget());
    }

    void width_and_colour_restyle_the_open_entry() {
        TextEntry entry(host);
        entry.open({0, 0}, false, 6, Qt::red, 0.5);
        entry.set_width(14, 0.5);
        // Both setters act on the widget that is already open, with no new open() in between.
        QCOMPARE(entry.widget()->font().pointSize(), 28);
        entry.set_color(Qt::green);
        QVERIFY(entry.widget()->styleSheet().contains(QColor(Qt::green).name()));
    }

    void the_kept_style_is_handed_back_once() {
        TextEntry entry(host);
        // Before anything is kept the result is empty, just as it is after the style was taken, so
        // a caller has to test it before use.
        QVERIFY(!entry.take_kept_style());
        entry.keep_style({Qt::blue, 9});
        const auto kept = entry.take_kept_style();
        QVERIFY(kept);
        QCOMPARE(kept->color, QColor(Qt::blue));
        QCOMPARE(kept->width, 9);
        QVERIFY(!entry.take_kept_style());
    }
};

QTEST_MAIN(TestTextEntry)
#include "test_text_entry.moc"
