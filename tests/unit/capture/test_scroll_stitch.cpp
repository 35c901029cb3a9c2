// Stitching grabs of a scrolled area: the offsets found between two grabs, and the tall
// picture built from a series of them, against the content they were cut from.
#include "capture/scroll_stitch.h"

#include <QPainter>
#include <QTest>

using glimbrel::capture::match_scroll;
using glimbrel::capture::ScrollStitcher;

namespace {

constexpr int WIDTH = 64;
constexpr int LINE = 20; // 14 rows of "glyphs", 6 blank rows between lines

// A tall page of distinct lines on a white background, like a list of text.
QImage page(int lines) {
    QImage image(WIDTH, lines * LINE, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int n = 0; n < lines; ++n)
        for (int r = 0; r < LINE - 6; ++r)
            for (int x = 4; x < WIDTH - 4; ++x)
                if ((n * 131 + r * 17 + x * 7 + (x * n) % 5) % 11 < 4)
                    image.setPixel(x, n * LINE + r + 3, qRgb(0, 0, 0));
    return image;
}

// What the screen shows with the page scrolled by `offset`: `header` and `footer` rows of
// fixed bars over a viewport of the page.
QImage view(const QImage& content, int offset, int height, int header = 0, int footer = 0) {
    QImage out(WIDTH, height, QImage::Format_RGB32);
    QPainter p(&out);
    p.drawImage(QPoint(0, header), content.copy(0, offset, WIDTH, height - header - footer));
    p.fillRect(0, 0, WIDTH, header, QColor(30, 60, 200));
    p.fillRect(8, header / 3, 20, header / 3, Qt::white);
    p.fillRect(0, height - footer, WIDTH, footer, QColor(200, 200, 200));
    return out;
}

// The page as the stitched picture must show it: the header, the content from the top to
// `bottom`, the footer.
QImage expected(const QImage& content, int bottom, int height, int header, int footer) {
    QImage out(WIDTH, header + bottom + footer, QImage::Format_RGB32);
    QPainter p(&out);
    const QImage bars = view(content, 0, height, header, footer);
    p.drawImage(QPoint(0, 0), bars.copy(0, 0, WIDTH, header));
    p.drawImage(QPoint(0, header), content.copy(0, 0, WIDTH, bottom));
    p.drawImage(QPoint(0, header + bottom), bars.copy(0, height - footer, WIDTH, footer));
    return out;
}

} // namespace

class TestScrollStitch : public QObject {
    Q_OBJECT

  private slots:
    void finds_the_shift_data() {
        QTest::addColumn<int>("header");
        QTest::addColumn<int>("footer");
        QTest::addColumn<int>("shift");
        QTest::newRow("a third, whole lines") << 0 << 0 << 60;
        QTest::newRow("not a multiple of the line") << 0 << 0 << 37;
        QTest::newRow("one row") << 0 << 0 << 1;
        QTest::newRow("header and footer") << 24 << 16 << 45;
        QTest::newRow("most of the area") << 10 << 0 << 130;
    }
    void finds_the_shift() {
        QFETCH(int, header);
        QFETCH(int, footer);
        QFETCH(int, shift);
        const QImage content = page(40);
        const auto match = match_scroll(view(content, 100, 200, header, footer),
                                        view(content, 100 + shift, 200, header, footer));
        QVERIFY(match);
        QCOMPARE(match->shift, shift);
        QVERIFY(match->header >= header);
        QVERIFY(match->footer >= footer);
    }

    void tells_what_is_no_scroll() {
        const QImage content = page(40);
        const QImage before = view(content, 100, 200, 24, 16);
        const auto same = match_scroll(before, before);
        QVERIFY(same);
        QCOMPARE(same->shift, 0);

        // Content that is not a scroll of the last one, a jump past the area, a grab of
        // another size, and a last line scrolled away into blank page where any shift
        // beyond it would fit.
        QVERIFY(!match_scroll(before, view(page(40).mirrored(true, false), 100, 200, 24, 16)));
        QVERIFY(!match_scroll(before, view(content, 100 + 200, 200, 24, 16)));
        QVERIFY(!match_scroll(before, before.scaled(WIDTH, 100)));
        // A scroll further than three quarters of the area: too little left to be sure.
        QVERIFY(!match_scroll(view(content, 0, 200), view(content, 160, 200)));
        QImage sparse(WIDTH, 1000, QImage::Format_RGB32);
        sparse.fill(Qt::white);
        QPainter(&sparse).drawImage(0, 0, page(1));
        QVERIFY(!match_scroll(view(sparse, 0, 200), view(sparse, 100, 200)));
    }

    void refuses_an_overlap_changed_throughout() {
        // Every third row differs: short runs between them prove no shift.
        const QImage content = page(40);
        const QImage before = view(content, 0, 200);
        QImage after = view(content, 40, 200);
        for (int y = 0; y < 200; y += 3)
            after.setPixel(y % WIDTH, y, qRgb(255, 0, 0));
        QVERIFY(!match_scroll(before, after));
    }

    void ignores_a_blinking_cursor_in_the_header() {
        const QImage content = page(40);
        const QImage before = view(content, 0, 200, 40, 0);
        QImage after = view(content, 33, 200, 40, 0);
        // The caret of a text field in the bar, rows 10..25, visible in one grab only.
        QPainter(&after).fillRect(40, 10, 2, 16, Qt::black);
        const auto match = match_scroll(before, after);
        QVERIFY(match);
        QCOMPARE(match->shift, 33);
    }

    void stitches_exactly_data() {
        QTest::addColumn<QList<int>>("offsets"); // scroll position of each grab
        QTest::addColumn<int>("header");
        QTest::addColumn<int>("footer");
        QTest::newRow("steps of whole lines") << QList<int>{0, 60, 120, 180, 240} << 0 << 0;
        QTest::newRow("steps across lines") << QList<int>{0, 67, 134, 201, 268, 335} << 0 << 0;
        QTest::newRow("uneven steps, bars")
            << QList<int>{0, 50, 51, 110, 170, 231, 240} << 30 << 20;
        QTest::newRow("one grab") << QList<int>{0} << 30 << 0;
    }
    void stitches_exactly() {
        QFETCH(QList<int>, offsets);
        QFETCH(int, header);
        QFETCH(int, footer);
        const int height = 200;
        const QImage content = page(30);
        ScrollStitcher stitcher(30000);
        for (int offset : offsets)
            QCOMPARE(stitcher.add(view(content, offset, height, header, footer)),
                     ScrollStitcher::Added::appended);
        // The end: scrolling further changes nothing.
        QCOMPARE(stitcher.add(view(content, offsets.last(), height, header, footer)),
                 ScrollStitcher::Added::unchanged);
        const int bottom = offsets.last() + height - header - footer;
        QCOMPARE(stitcher.height(), header + bottom + footer);
        QCOMPARE(stitcher.result(), expected(content, bottom, height, header, footer));
    }

    void keeps_what_was_stitched_when_a_grab_does_not_fit() {
        const QImage content = page(30);
        ScrollStitcher stitcher(30000);
        stitcher.add(view(content, 0, 200));
        stitcher.add(view(content, 70, 200));
        QCOMPARE(stitcher.add(view(content.mirrored(true, false), 140, 200)),
                 ScrollStitcher::Added::no_match);
        QCOMPARE(stitcher.result(), content.copy(0, 0, WIDTH, 270));
    }

    void stops_at_the_maximum_height() {
        const QImage content = page(30);
        ScrollStitcher stitcher(300);
        QCOMPARE(stitcher.add(view(content, 0, 200)), ScrollStitcher::Added::appended);
        QCOMPARE(stitcher.add(view(content, 70, 200)), ScrollStitcher::Added::appended);
        QCOMPARE(stitcher.add(view(content, 140, 200)), ScrollStitcher::Added::full);
        QCOMPARE(stitcher.add(view(content, 210, 200)), ScrollStitcher::Added::full);
        QCOMPARE(stitcher.height(), 300);
        QCOMPARE(stitcher.result(), content.copy(0, 0, WIDTH, 300));
    }
};

QTEST_MAIN(TestScrollStitch)
#include "test_scroll_stitch.moc"
