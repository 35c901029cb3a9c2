// Pixel tests of the painting routines on small synthetic screenshots.
#include "canvas_test_bed.h"
#include "editor/annotation_style.h"
#include "test_profile.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QTest>

#include <cmath>

using glimbrel::editor::Annotation;
using glimbrel::editor::AnnotationCanvas;

namespace {

// Paints annotations onto small plain or checkered pictures and measures the result by counting
// pixels. Most tests go through render_one, which puts one annotation on a fresh canvas and
// returns the rendered image; those about overlap, stacking or the crop label set up the canvas
// themselves. The colour predicates then sort pixels into stroke, rim and background, and their
// thresholds only make sense together with the background a test picks. Expected sizes carry a
// tolerance of a pixel or two, because antialiased edges may fall on either side of a threshold.
const QColor BLUE(0, 0, 200);
const QColor GREY(128, 128, 128);

// Loose enough for an antialiased edge: on white, a pixel half covered by BLUE has red and green
// near 127 and still counts.
bool is_blue(QRgb p) {
    return qBlue(p) > 100 && qRed(p) < 128 && qGreen(p) < 128;
}
// Mostly covered by the colour, not a blend with the white rim.
bool is_solid_blue(QRgb p) {
    // Red below 60 next to white needs more than three quarters of the pixel covered, since 255 ×
    // 0.23 is about 59.
    return qBlue(p) > 150 && qRed(p) < 60 && qGreen(p) < 60;
}
// All three channels must be high, so pure BLUE fails even though its blue channel is 200.
bool is_white(QRgb p) {
    return qRed(p) > 127 && qGreen(p) > 127 && qBlue(p) > 127;
}
// One high channel is enough, so on a black picture this takes in both the coloured stroke and its
// white rim.
bool is_lit(QRgb p) {
    return std::max({qRed(p), qGreen(p), qBlue(p)}) > 127;
}

// The image is returned by value and so outlives the canvas, which ends with this call.
QImage render_one(const QPixmap& screenshot, const Annotation& ann) {
    AnnotationCanvas canvas(screenshot);
    canvas.annotations.push_back(ann);
    return canvas.render_image();
}

// Rows of `column` whose pixels satisfy `pred`, from the first such row to the last.
template <class Pred> int column_extent(const QImage& image, int column, Pred pred) {
    // The value -1 stands for no match yet and turns into an extent of 0. Gaps between the first
    // and the last match are counted too: matches in rows 97 and 102 alone give 6.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        if (pred(image.pixel(column, y))) {
            if (first < 0)
                first = y;
            last = y;
        }
    return first < 0 ? 0 : last - first + 1;
}

// Neighbouring pixels alternate between black and white, so averaging a block of several pixels
// lands near mid-grey, whatever the block's position.
QImage checkerboard(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// An untouched checkerboard has only red 0 or 255, so a value strictly between 60 and 195 can only
// come from mixing pixels.
bool is_blurred(QRgb p) {
    return qRed(p) > 60 && qRed(p) < 195;
}

} // namespace

// Slots ending in _data supply the rows for the slot they are named after. The profile is a
// member, so it is set up before initTestCase runs and stays until the last slot is done.
class TestAnnotationPainting : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;
  private slots:
    void initTestCase() { glimbrel::test::use_annotation_fonts(); }

    // The text tests below compare pixels with metrics of Arial, so a missing substitute font
    // shows up here by name and not only as a shift of some pixels there.
    void arial_resolves_to_liberation_sans() {
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Arial"))).family(),
                 QStringLiteral("Liberation Sans"));
    }

    // The expected head is 5.5 widths long but at least 24, and 0.55 of its length wide. Width 6
    // gives 33 and 18.15; width 4 would give 22 and is raised to 24. The head is also held to
    // three quarters of the arrow, so a length of 20 gives 15 and 8.25.
    void arrow_head_and_shaft_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("length");
        QTest::addColumn<double>("head_length");
        QTest::addColumn<double>("head_width");
        QTest::newRow("width 2") << 2 << 320 << 24.0 << 13.2;
        QTest::newRow("width 4") << 4 << 320 << 24.0 << 13.2;
        QTest::newRow("width 6") << 6 << 320 << 33.0 << 18.15;
        QTest::newRow("width 9") << 9 << 320 << 49.5 << 27.225;
        QTest::newRow("width 14") << 14 << 320 << 77.0 << 42.35;
        QTest::newRow("short arrow cuts the head") << 6 << 20 << 15.0 << 8.25;
    }
    void arrow_head_and_shaft() {
        QFETCH(int, width);
        QFETCH(int, length);
        QFETCH(double, head_length);
        QFETCH(double, head_width);
        const int tail_x = 40, tip_x = tail_x + length, y = 100;
        const QImage image =
            render_one(glimbrel::test::solid_pixmap(400, 200, Qt::black),
                       Annotation("arrow", BLUE, width, {QPointF(tail_x, y), QPointF(tip_x, y)}));

        // Each column is measured across the horizontal arrow. The first column more than 2 pixels
        // taller than the shaft marks the back of the head, and the tallest one gives the head's
        // width.
        int widest = 0, head_start = -1;
        for (int x = 0; x < image.width(); ++x) {
            const int extent = column_extent(image, x, is_solid_blue);
            widest = std::max(widest, extent);
            if (head_start < 0 && extent > width + 2)
                head_start = x;
        }
        // A head hardly wider than the shaft shows its length only through its width.
        if (head_width > width + 4)
            QVERIFY2(std::abs((tip_x - head_start) - head_length) <= 2.0,
                     qPrintable(QString("head length %1").arg(tip_x - head_start)));
        QVERIFY2(std::abs(widest - head_width) <= 2.0,
                 qPrintable(QString("head width %1").arg(widest)));

        // The short arrow is almost all head and has no stretch of shaft to measure. In the long
        // ones column 80 is well clear of the head, which even at width 14 starts only near 360 -
        // 77 = 283.
        if (length > 100) {
            const int shaft_x = tail_x + 40;
            QVERIFY(std::abs(column_extent(image, shaft_x, is_solid_blue) - width) <= 1);
            // Over black the lit part is the coloured shaft plus a white rim of 3 pixels on each
            // side, hence the 6.
            QVERIFY(std::abs(column_extent(image, shaft_x, is_lit) - (width + 6)) <= 1);
        }
    }

    void arrow_shorter_than_three_pixels_draws_nothing() {
        const QPixmap screenshot = glimbrel::test::solid_pixmap(50, 50, Qt::black);
        // From (20, 20) to (22, 21) the length is √5, about 2.24, which is below the limit of
        // three.
        const QImage image = render_one(
            screenshot, Annotation("arrow", BLUE, 6, {QPointF(20, 20), QPointF(22, 21)}));
        // Images of different formats compare as unequal, so the screenshot is first brought to
        // the format of the render.
        QCOMPARE(image, screenshot.toImage().convertToFormat(image.format()));
    }

    // White pixels between the outside of the shape and its coloured stroke.
    void box_rims_data() {
        // Unfilled shapes show 3 white pixels at every width listed. In filled ones the stroke
        // hides the rim as it grows: 2 pixels are left at width 2 and none at 9 or 14.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("white_outside");
        QTest::newRow("rect width 2") << "rect" << false << 2 << 3;
        QTest::newRow("rect width 9") << "rect" << false << 9 << 3;
        QTest::newRow("filled rect width 2") << "rect" << true << 2 << 2;
        QTest::newRow("filled rect width 9") << "rect" << true << 9 << 0;
        QTest::newRow("ellipse width 4") << "ellipse" << false << 4 << 3;
        QTest::newRow("filled ellipse width 14") << "ellipse" << true << 14 << 0;
    }
    void box_rims() {
        QFETCH(QString, tool);
        QFETCH(bool, filled);
        QFETCH(int, width);
        QFETCH(int, white_outside);
        // Odd widths sit on half pixels so that every edge falls between pixels.
        const double edge = 30 + (width % 2) * 0.5;
        // Width 9 puts the edge at 30.5, so the stroke covers 26 to 35 exactly and no half-covered
        // column blurs the count. An even width does the same with the edge at 30.
        Annotation ann(tool, BLUE, width, {QPointF(edge, edge), QPointF(150 + edge, 150 + edge)});
        ann.filled = filled;
        const QImage image = render_one(glimbrel::test::solid_pixmap(220, 220, Qt::black), ann);

        // This row runs through the middle of the shape, where the left side of an ellipse is
        // upright too, so the scan crosses the rim at a right angle for both tools.
        const int row = static_cast<int>(edge) + 75;
        int x = 0;
        while (x < image.width() && !is_lit(image.pixel(x, row)))
            ++x;
        int white = 0;
        // The scan comes from the left over black, stops at the first lit pixel and counts white
        // until the colour begins. With no rim the count stays 0 and x already rests on the
        // stroke.
        while (x < image.width() && is_white(image.pixel(x, row)) &&
               !is_blue(image.pixel(x, row))) {
            ++white;
            ++x;
        }
        QCOMPARE(white, white_outside);
        QVERIFY(is_blue(image.pixel(x, row)));

        const QRgb inside = image.pixel(static_cast<int>(edge) + 75, row);
        // One layer over black gives 200 × 180 / 255 ≈ 141, and the second covers 180 / 255 of the
        // remaining 59, which adds about 41.5 and ends near 183. A single layer would therefore
        // fail.
        if (filled) // alpha 180 painted twice over black
            QVERIFY2(std::abs(qBlue(inside) - 183) <= 3,
                     qPrintable(QString::number(qBlue(inside))));
        else
            QCOMPARE(inside, qRgb(0, 0, 0));
    }

    // A stroke is laid down as one shape, so crossing itself must not darken it, while two
    // separate strokes do add up where they meet.
    void highlighter_overlap_data() {
        QTest::addColumn<bool>("one_stroke");
        QTest::addColumn<bool>("darker_at_crossing");
        QTest::newRow("one stroke crossing itself") << true << false;
        QTest::newRow("two strokes crossing") << false << true;
    }
    void highlighter_overlap() {
        QFETCH(bool, one_stroke);
        QFETCH(bool, darker_at_crossing);
        AnnotationCanvas canvas(glimbrel::test::solid_pixmap(200, 200, Qt::white));
        const QList<QPointF> first = {{20, 20}, {180, 180}};
        const QList<QPointF> second = {{180, 20}, {20, 180}};
        // Joining the lists makes one path that runs down one diagonal, up the right side at x =
        // 180 and back along the other diagonal, so it crosses itself at (100, 100).
        if (one_stroke)
            canvas.annotations.emplace_back("marker", BLUE, 6, first + second);
        else {
            canvas.annotations.emplace_back("marker", BLUE, 6, first);
            canvas.annotations.emplace_back("marker", BLUE, 6, second);
        }
        const QImage image = canvas.render_image();
        // BLUE has no red, so on white the red channel falls as more ink is laid on. The point
        // (60, 60) lies on the first diagonal only, about 56 pixels from the second.
        const int single = qRed(image.pixel(60, 60));
        const int crossing = qRed(image.pixel(100, 100));
        QVERIFY(single < 200); // the stroke is there at all
        if (darker_at_crossing)
            QVERIFY2(crossing < single - 20,
                     qPrintable(QString("%1 %2").arg(crossing).arg(single)));
        else
            QVERIFY2(std::abs(crossing - single) <= 1,
                     qPrintable(QString("%1 %2").arg(crossing).arg(single)));
    }

    // On mid-grey, unlike on white, the white rim shows.
    void text_has_a_white_rim_data() {
        QTest::addColumn<QString>("tool");
        QTest::newRow("text") << "text";
        QTest::newRow("bold text") << "textbold";
        QTest::newRow("arrow label") << "arrowtext";
    }
    void text_has_a_white_rim() {
        QFETCH(QString, tool);
        const bool arrow = tool == "arrowtext";
        // The plain kinds take one point, where the text starts. The arrow label needs a tail and
        // a tip, and its text is placed beside the tail.
        const Annotation ann(tool, BLUE, 6,
                             arrow ? QList<QPointF>{{10, 150}, {10, 5}} : QList<QPointF>{{20, 80}},
                             "HH", 40);
        const QImage image = render_one(glimbrel::test::solid_pixmap(200, 200, GREY), ann);
        // Neither the grey of 128 nor BLUE, nor a blend of the two, reaches 230 in all channels,
        // so only the white rim can be counted. For the arrow label the scan starts at column 20,
        // past the shaft at x = 10, which has a white rim of its own.
        int rim = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = arrow ? 20 : 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                rim += qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230;
            }
        QVERIFY2(rim > 40, qPrintable(QString::number(rim)));
    }

    // Lit on one side, shaded on the other.
    void arrow_shaft_has_a_gradient() {
        const Annotation ann("arrow", BLUE, 10, {{20, 100}, {180, 100}});
        const QImage image = render_one(glimbrel::test::solid_pixmap(200, 200, GREY), ann);
        int lightest = 0;
        int darkest = 255;
        for (int y = 80; y < 125; ++y) {
            // Column 70 crosses the shaft only: the head of a width 10 arrow is 55 long and begins
            // near x = 125.
            const QRgb p = image.pixel(70, y);
            // Near-zero red and green leave out pixels blended with the grey or the white rim, so
            // the spread in blue comes from the shading alone. If no pixel passed, the difference
            // would be 0 - 255 and the check would fail.
            if (qRed(p) < 8 && qGreen(p) < 8) {
                lightest = std::max(lightest, qBlue(p));
                darkest = std::min(darkest, qBlue(p));
            }
        }
        QVERIFY2(lightest - darkest > 10, qPrintable(QString("%1 %2").arg(lightest).arg(darkest)));
    }

    // The highlighter's band is four times its width.
    void highlighter_band_is_four_widths() {
        const Annotation ann("marker", BLUE, 6, {{20, 100}, {180, 100}});
        const QImage image = render_one(glimbrel::test::solid_pixmap(200, 200, Qt::white), ann);
        // Red is 255 on the bare white and drops under the ink. At width 6 the band should be 24
        // rows high.
        const int band = column_extent(image, 100, [](QRgb p) { return qRed(p) < 240; });
        QVERIFY2(std::abs(band - 24) <= 2, qPrintable(QString::number(band)));
    }

    // Tops of the bands of coloured ink, in lines below the first line's band.
    void text_lines_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("lines");
        // Each number is a line index, counted in line spacings from the first line. An empty line
        // leaves no ink but still takes up its height, so "H, empty, H" gives 0 and 2.
        QTest::newRow("three lines") << "text"
                                     << "H\nH\nH" << QList<int>{0, 1, 2};
        QTest::newRow("empty middle line") << "textbold"
                                           << "H\n\nH" << QList<int>{0, 2};
        QTest::newRow("leading empty line") << "text"
                                            << "\nH" << QList<int>{1};
        // Text made of empty lines must leave the picture untouched, which is checked below by
        // comparing whole images.
        QTest::newRow("only empty lines") << "text"
                                          << "\n\n"
                                          << QList<int>{};
        QTest::newRow("arrow label") << "arrowtext"
                                     << "H\nH" << QList<int>{0, 1};
    }
    void text_lines() {
        QFETCH(QString, tool);
        QFETCH(QString, text);
        QFETCH(QList<int>, lines);
        const QPixmap screenshot = glimbrel::test::solid_pixmap(300, 400, Qt::white);
        const bool arrow = tool == "arrowtext";
        // The arrow points straight up from its tail, left of its label.
        Annotation ann(tool, BLUE, 6,
                       arrow ? QList<QPointF>{{10, 100}, {10, 5}} : QList<QPointF>{{20, 50}}, text,
                       30);
        // This is the baseline start of the first line. Plain text begins at its own point, an
        // arrow label 4 right of and 2 above the tail at (10, 100).
        const QPointF anchor = arrow ? QPointF(14, 98) : QPointF(20, 50);
        const QImage image = render_one(screenshot, ann);

        const double spacing = QFontMetricsF(QFont("Arial", 30)).lineSpacing();
        QList<int> band_tops;
        bool inside = false;
        // Skipping the rows above 50 and the columns left of 17 keeps the arrow out of the count:
        // its head ends near y = 38, and its shaft with the rim reaches only x = 16.
        for (int y = arrow ? 50 : 0; y < image.height(); ++y) {
            bool ink = false;
            for (int x = arrow ? 17 : 0; x < 100 && !ink; ++x)
                ink = is_blue(image.pixel(x, y));
            // A band starts at a row with ink that follows a row without any, so one line of text
            // adds one entry however many rows it fills.
            if (ink && !inside)
                band_tops << y;
            inside = ink;
        }
        if (lines.isEmpty()) {
            QCOMPARE(image, screenshot.toImage().convertToFormat(image.format()));
            return;
        }
        // The sizes must match before the loop below indexes both lists with the same i; a failed
        // comparison leaves the slot here.
        QCOMPARE(band_tops.size(), lines.size());
        // The cap height of "H" above the baseline, the same on every line.
        const double cap = QFontMetricsF(QFont("Arial", 30)).tightBoundingRect("H").top();
        for (int i = 0; i < lines.size(); ++i) {
            // The top of the tight rectangle is negative, being above the baseline, so adding cap
            // moves the expected row up to the top of the "H".
            const double expected = anchor.y() + lines[i] * spacing + cap;
            QVERIFY2(
                std::abs(band_tops[i] - expected) <= 1.5,
                qPrintable(
                    QString("band %1 at %2, expected %3").arg(i).arg(band_tops[i]).arg(expected)));
        }
    }

    void blur_pixelates_what_lies_below_it_only() {
        AnnotationCanvas canvas(QPixmap::fromImage(checkerboard(200, 120)));
        // Annotations are painted in list order. The blur covers the whole picture and sits
        // between the two arrows, so it takes in the one at y = 40 and leaves the one at y = 90
        // sharp.
        canvas.annotations.emplace_back("arrow", BLUE, 6, QList<QPointF>{{20, 40}, {180, 40}});
        canvas.annotations.emplace_back("blur", BLUE, 6, QList<QPointF>{{0, 0}, {200, 120}});
        canvas.annotations.emplace_back("arrow", BLUE, 6, QList<QPointF>{{20, 90}, {180, 90}});
        const QImage image = canvas.render_image();

        const QRgb later = image.pixel(100, 90);
        // The tolerance of 4 leaves room for the shading across the shaft. Red must be exactly 0,
        // since any mixing with the checkerboard would raise it.
        QVERIFY2(std::abs(qBlue(later) - 200) <= 4 && qRed(later) == 0,
                 qPrintable(QString::number(later, 16)));
        const QRgb earlier = image.pixel(100, 40);
        // The sharp arrow would have red 0 here, so red above 40 shows that its pixels were mixed
        // with the black and white around it.
        QVERIFY2(qRed(earlier) > 40, qPrintable(QString::number(earlier, 16)));
        QVERIFY(qBlue(earlier) > qRed(earlier) + 20); // smeared, not gone
        // Row 10 is far from both arrows, so it shows the blur acting on the bare checkerboard.
        for (int x = 0; x < 199; ++x)
            QVERIFY(is_blurred(image.pixel(x, 10)));
    }

    // What counts is the part left inside the image. A box from -50 to 3 leaves 3 columns and
    // draws nothing, and so does a box only 3 high, while 190 to 260 leaves 10 columns of the 200
    // and is drawn.
    void blur_is_cut_to_the_image_data() {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<bool>("blurred");
        QTest::newRow("corner outside the image")
            << QPointF(-50, -50) << QPointF(30, 30) << QPoint(10, 10) << true;
        QTest::newRow("3 pixels inside")
            << QPointF(-50, 10) << QPointF(3, 60) << QPoint(1, 20) << false;
        QTest::newRow("10 pixels inside")
            << QPointF(190, 10) << QPointF(260, 60) << QPoint(195, 20) << true;
        QTest::newRow("too low") << QPointF(20, 10) << QPointF(60, 13) << QPoint(30, 11) << false;
    }
    void blur_is_cut_to_the_image() {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QPoint, probe);
        QFETCH(bool, blurred);
        const QImage image = render_one(QPixmap::fromImage(checkerboard(200, 100)),
                                        Annotation("blur", BLUE, 6, {from, to}));
        // Pixels outside a drawn blur keep pure black or white, so the predicate is false for them
        // whichever square the probe hits.
        QCOMPARE(is_blurred(image.pixel(probe)), blurred);
    }

    void crop_label_position_data() {
        QTest::addColumn<QRectF>("crop");
        QTest::addColumn<bool>("above");
        QTest::newRow("touching the top") << QRectF(50, 0, 200, 150) << false;
        QTest::newRow("room above") << QRectF(50, 100, 200, 80) << true;
    }
    void crop_label_position() {
        QFETCH(QRectF, crop);
        QFETCH(bool, above);
        AnnotationCanvas canvas(glimbrel::test::solid_pixmap(300, 200, Qt::white));
        // The crop is set as the annotation in progress and not added to the list, and the canvas
        // is painted as a widget, because the label and the darkening belong to the view of a crop
        // being dragged.
        canvas.current_ann.emplace("crop", BLUE, 6,
                                   QList<QPointF>{crop.topLeft(), crop.bottomRight()});
        const QImage image = glimbrel::test::painted(canvas);

        QFont font("Segoe UI");
        font.setPointSize(9);
        // The text height gets 3 pixels above and below. The font has to match the label's own, or
        // both the height and the width expected here would be off.
        const int box_h = QFontMetrics(font).height() + 6;
        // With room above, the box ends 4 pixels over the crop's top edge. A crop starting at y =
        // 0 has no such room, so its label moves inside and starts at row 4.
        const int top = above ? int(crop.y()) - box_h - 4 : int(crop.y()) + 4;
        // The box starts 4 pixels right of the crop's left edge. Going 3 further in stays within
        // the padding of 6, so no glyph can interrupt the dark column.
        const int column = int(crop.x()) + 4 + 3;
        int first = -1, last = -1;
        for (int y = 0; y < image.height(); ++y)
            if (qRed(image.pixel(column, y)) < 90) {
                if (first < 0)
                    first = y;
                last = y;
            }
        QVERIFY2(std::abs(first - top) <= 1,
                 qPrintable(QString("top %1, want %2").arg(first).arg(top)));
        QVERIFY(std::abs(last - (top + box_h - 1)) <= 1);
        // The box fits the label "W × H" with 6 pixels each side.
        const QString label =
            QString::fromUtf8("%1 × %2").arg(int(crop.width())).arg(int(crop.height()));
        // The 12 is the padding of 6 on both sides of the text.
        const int box_right = int(crop.x()) + 4 + QFontMetrics(font).horizontalAdvance(label) + 12;
        int right = -1;
        for (int y = top + 3; y < top + box_h - 3; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(image.pixel(x, y)) < 90)
                    right = std::max(right, x);
        // The variable right holds the last dark column itself, so one is added to compare it with
        // the edge just past the box.
        QVERIFY2(std::abs(right + 1 - box_right) <= 1,
                 qPrintable(QString("right %1, want %2").arg(right + 1).arg(box_right)));
        // Inside the crop rectangle the picture is not darkened; outside it is.
        QCOMPARE(image.pixel(int(crop.center().x()), int(crop.center().y())), qRgb(255, 255, 255));
        // The point (10, 190) lies left of and below both crops, so it is darkened in either row.
        QVERIFY(qRed(image.pixel(10, 190)) < 150);
    }

    // The radius is three widths but at least 14: width 4 would give 12 and is raised to 14, while
    // width 6 gives 18.
    void step_marker_radius_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("radius");
        QTest::newRow("width 2") << 2 << 14;
        QTest::newRow("width 4") << 4 << 14;
        QTest::newRow("width 6") << 6 << 18;
        QTest::newRow("width 9") << 9 << 27;
        QTest::newRow("width 14") << 14 << 42;
    }
    void step_marker_radius() {
        QFETCH(int, width);
        QFETCH(int, radius);
        Annotation ann("number", BLUE, width, {QPointF(100, 100)});
        ann.number = 7;
        const QImage image = render_one(glimbrel::test::solid_pixmap(200, 200, Qt::black), ann);
        // The row through the centre gives the full diameter. With radius 18 and half of the
        // ring's 3 pixels outside the circle on each side, 39 columns are lit.
        int left = -1, right = -1;
        for (int x = 0; x < image.width(); ++x)
            if (is_lit(image.pixel(x, 100))) {
                if (left < 0)
                    left = x;
                right = x;
            }
        // The white ring of pen width 3 straddles the circle.
        QVERIFY2(std::abs((right - left + 1) - (2 * radius + 3)) <= 1,
                 qPrintable(QString::number(right - left + 1)));
        // The number is drawn in white inside.
        bool digit = false;
        // The search stays within half a radius of the centre, so the white ring cannot be
        // mistaken for the digit.
        for (int x = 100 - radius / 2; x < 100 + radius / 2 && !digit; ++x)
            for (int y = 100 - radius / 2; y < 100 + radius / 2 && !digit; ++y)
                digit = is_white(image.pixel(x, y));
        QVERIFY(digit);
        // The digit's height follows the radius: the cap height of its font.
        int top = -1, bottom = -1;
        // Clear of the ring: the middle half of the columns, 0.7 of the radius up and down.
        for (int y = 100 - int(0.7 * radius); y < 100 + int(0.7 * radius); ++y)
            for (int x = 100 - radius / 4; x < 100 + radius / 4; ++x)
                if (is_white(image.pixel(x, y))) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
        // The font size is 0.85 of the radius, cut to a whole number: radius 18 gives 15 and
        // radius 14 gives 11. The 7 is the digit set on the annotation above.
        const QFont font = glimbrel::editor::annotation_font(int(0.85 * radius), true);
        const double height = QFontMetricsF(font).tightBoundingRect("7").height();
        QVERIFY2(std::abs((bottom - top + 1) - height) <= 2,
                 qPrintable(QString("%1, want %2").arg(bottom - top + 1).arg(height)));
    }

    // The selection frame around each kind; picking relies on the same boxes.
    void bounding_rect_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QRectF>("frame");
        // The points run from the lower right to the upper left, so the frame has to be normalised
        // first, here to a 40 by 40 box at (20, 10).
        const QList<QPointF> two = {{60, 50}, {20, 10}};
        // The margin is half the width plus 5: 8 for width 6, and 9.5 for the blur of width 9. The
        // pen of width 2 follows the same rule with 6 around all its points.
        QTest::newRow("rect") << "rect" << 6 << two << QRectF(12, 2, 56, 56);
        QTest::newRow("blur") << "blur" << 9 << two << QRectF(10.5, 0.5, 59, 59);
        QTest::newRow("line") << "line" << 4 << two << QRectF(7, -3, 66, 66);
        // An arrow with a single point has no extent yet and gets a null frame, as does the crop.
        QTest::newRow("arrow, one point") << "arrow" << 4 << QList<QPointF>{{5, 5}} << QRectF();
        QTest::newRow("pen") << "pen" << 2 << QList<QPointF>{{10, 10}, {30, 5}, {20, 40}}
                             << QRectF(4, -1, 32, 47);
        // The radius at width 9 is 27, and with 5 more the frame reaches 32 to each side of the
        // centre, from 68 to 132.
        QTest::newRow("number") << "number" << 9 << QList<QPointF>{{100, 100}}
                                << QRectF(68, 68, 64, 64);
        QTest::newRow("crop") << "crop" << 6 << two << QRectF();
    }
    void bounding_rect() {
        QFETCH(QString, tool);
        QFETCH(int, width);
        QFETCH(QList<QPointF>, points);
        QFETCH(QRectF, frame);
        QCOMPARE(glimbrel::editor::bounding_rect(Annotation(tool, BLUE, width, points)), frame);
    }

    // A font size of 0 means that none was set, and the size is then taken from the line width: 40
    // for the preset 9, and 22 for 7, which has no preset.
    void arrow_label_size_falls_back_to_the_width_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("same_as");
        QTest::newRow("preset width") << 9 << 40;
        QTest::newRow("not a preset") << 7 << 22;
    }
    void arrow_label_size_falls_back_to_the_width() {
        QFETCH(int, width);
        QFETCH(int, same_as);
        const QList<QPointF> points = {{50, 100}, {200, 100}};
        const Annotation unsized("arrowtext", BLUE, width, points, "label\ntwo", 0);
        const Annotation sized("arrowtext", BLUE, width, points, "label\ntwo", same_as);
        QCOMPARE(glimbrel::editor::arrow_label_rect(unsized),
                 glimbrel::editor::arrow_label_rect(sized));
        // Equal rectangles alone could hide a different font in the painting, so the finished
        // pixels are compared as well.
        QCOMPARE(render_one(glimbrel::test::solid_pixmap(260, 200, Qt::white), unsized),
                 render_one(glimbrel::test::solid_pixmap(260, 200, Qt::white), sized));
    }
};

// The macro creates the application object before the test object, which the fonts, the pixmaps
// and the canvas widget depend on.
QTEST_MAIN(TestAnnotationPainting)
#include "test_annotation_painting.moc"
