/*
 * Paints the picture of a tutorial page with QPainter and can also list the texts it paints. Both
 * paintEvent() and painted_texts() go through _paint(), which scales the painter to the widget's
 * height, fills a Canvas and calls the function that DRAWINGS holds for the page. The drawing
 * functions place everything around the canvas centre in unscaled units. Text goes through
 * Canvas::text(), which draws it and notes it in one step, so the list follows the painting. The
 * painter's pen and brush carry over from one step to the next, so the order of the calls matters.
 */
#include "onboarding/page_illustration.h"

#include "core/build_info.h"
#include "onboarding/fonts.h"
#include "onboarding/painting.h"
#include "onboarding/tool_glyphs.h"
#include "onboarding/tutorial_palette.h"
#include "widgets/app_icon.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QRadialGradient>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace glimbrel::onboarding {
namespace {

using widgets::PaintedText;

// What a drawing function gets: the painter, the width and centre in unscaled units, and the scale
// already applied to the painter. It holds references, so it must not outlive the _paint() call
// that makes it. `parts` is null for ordinary painting, and note() then does nothing.
struct Canvas {
    QPainter& p;
    int w;
    int cx;
    int cy;
    const QString& region_hotkey;
    QList<PaintedText>* parts;
    qreal scale;

    // Notes a part as the widget shows it: through the painter's scaling.
    void note(const QRectF& box, const QString& text = {}, const QFont& font = {},
              int flags = 0) const {
        if (!parts)
            return;
        QFont shown = font;
        // The box is mapped by the painter's transform, but a font is not, so its size is scaled
        // by hand: 10 points at scale 0.65 are noted as 6.5. This needs a font sized in points,
        // since pointSizeF() is -1 for one sized in pixels.
        if (!text.isEmpty())
            shown.setPointSizeF(font.pointSizeF() * scale);
        parts->append({p.worldTransform().mapRect(box), text, shown, flags});
    }

    void text(const QRectF& box, int flags, const QFont& font, const QString& text) const {
        p.setFont(font);
        p.drawText(box, flags, text);
        note(box, text, font, flags);
    }
};

// A text's width with room to spare for the rounding of a scaled face.
qreal advance(const QFont& font, const QString& text) {
    // A measured width of 40 gives 44: 5 percent more is 42, then 2 on top.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text) * 1.05) + 2;
}

const QColor RED(255, 59, 48);
const QColor BLUE(0, 122, 255);
const QColor FRAME(80, 80, 100);

// The stops pair a position from 0 (centre) to 1 (edge) with an alpha. Callers end at alpha 0, so
// the disc fades out without a visible rim. Pen and brush stay changed afterwards.
void glow(QPainter& p, QPointF centre, qreal radius, const QColor& color,
          std::initializer_list<std::pair<qreal, int>> stops) {
    QRadialGradient gradient(centre, radius);
    for (const auto& [at, alpha] : stops)
        gradient.setColorAt(at, with_alpha(color, alpha));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(centre, radius, radius);
}

// Clears the brush too, so that shapes drawn next are outlines and do not take the fill of an
// earlier step.
void stroke(QPainter& p, const QColor& color, qreal width, Qt::PenStyle style = Qt::SolidLine) {
    p.setPen(QPen(color, width, style, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

void welcome(const Canvas& c) {
    glow(c.p, QPointF(c.cx, c.cy), 90, ACCENT, {{0, 50}, {0.5, 15}, {1, 0}});
    // The program's own icon, as the splash and the tray show it.
    const QRectF square(c.cx - 36, c.cy - 36, 72, 72);
    // The icon is fetched at device resolution to stay sharp: at scale 1 and a pixel ratio of 2,
    // 144 pixels fill the 72-unit square.
    const qreal pixels = 72 * c.scale * c.p.device()->devicePixelRatioF();
    c.p.drawPixmap(square, widgets::get_app_icon().pixmap(QSize(pixels, pixels)),
                   QRectF(0, 0, pixels, pixels));
    c.note(square);
    c.p.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        const double angle = i * 45 * std::numbers::pi / 180;
        const int x = static_cast<int>(c.cx + 62 * std::cos(angle));
        const int y = static_cast<int>(c.cy + 62 * std::sin(angle));
        // The alpha runs 60, 90, 120 and starts over, so neighbouring dots differ in strength.
        c.p.setBrush(with_alpha(ACCENT, 60 + 30 * (i % 3)));
        c.p.drawEllipse(QPointF(x, y), 3, 3);
    }
}

void capture(const Canvas& c) {
    const QRectF monitor(c.cx - 60, c.cy - 50, 120, 80);
    c.p.setPen(QPen(FRAME, 2));
    c.p.setBrush(QColor(30, 30, 42));
    c.p.drawRoundedRect(monitor, 6, 6);
    const QRectF screen = monitor.adjusted(6, 6, -6, -6);
    QLinearGradient fill(screen.topLeft(), screen.bottomLeft());
    fill.setColorAt(0, QColor(25, 30, 45));
    fill.setColorAt(1, QColor(20, 25, 35));
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(fill);
    c.p.drawRect(screen);

    const QPointF middle = screen.center();
    stroke(c.p, ACCENT, 1.5, Qt::DashLine);
    c.p.drawLine(QPointF(screen.left(), middle.y()), QPointF(screen.right(), middle.y()));
    c.p.drawLine(QPointF(middle.x(), screen.top()), QPointF(middle.x(), screen.bottom()));

    const QRectF selection(middle.x() - 20, middle.y() - 14, 40, 28);
    c.p.setPen(QPen(ACCENT, 1.5));
    c.p.setBrush(with_alpha(ACCENT, 25));
    c.p.drawRect(selection);
    c.p.setPen(QPen(ACCENT, 2));
    c.p.setBrush(Qt::white);
    for (const QPointF corner : {selection.topLeft(), selection.topRight(), selection.bottomLeft(),
                                 selection.bottomRight()})
        c.p.drawEllipse(corner, 3, 3);

    stroke(c.p, FRAME, 2);
    const qreal base = monitor.bottom();
    c.p.drawLine(QPointF(c.cx - 8, base), QPointF(c.cx + 8, base));
    c.p.drawLine(QPointF(c.cx, base), QPointF(c.cx, base + 12));
    c.p.drawLine(QPointF(c.cx - 16, base + 12), QPointF(c.cx + 16, base + 12));
}

void tools(const Canvas& c) {
    const int bar_width = std::min(c.w - 80, 340);
    const QRectF bar(c.cx - bar_width / 2, c.cy - 18, bar_width, 36);
    c.p.setPen(QPen(QColor(60, 60, 70), 1));
    c.p.setBrush(QColor(42, 42, 42));
    c.p.drawRoundedRect(bar, 8, 8);
    // At the full bar width of 340 the step is 30, so glyphs of 18 units start 20, 50, 80 and so
    // on from the bar's left edge.
    const qreal step = (bar_width - 40) / 10.0;
    for (int i = 0; i < int(TOOL_GLYPHS.size()); ++i) {
        const QRectF square(bar.left() + 20 + i * step, c.cy - 9, 18, 18);
        QColor color(180, 180, 200);
        if (i == HIGHLIGHTED_GLYPH) {
            c.p.setPen(Qt::NoPen);
            // The plate reaches 3 units beyond the glyph and must be painted before it, or it
            // would cover the glyph.
            c.p.setBrush(ACCENT);
            c.p.drawRoundedRect(square.adjusted(-3, -3, 3, 3), 4, 4);
            color = Qt::white;
        }
        TOOL_GLYPHS[i](c.p, square, color);
    }

    stroke(c.p, RED, 2);
    const QPointF tip(c.cx - 20, c.cy + 60);
    c.p.drawLine(QPointF(c.cx - 60, c.cy + 40), tip);
    c.p.drawLine(tip, QPointF(c.cx - 28, c.cy + 54));
    c.p.drawLine(tip, QPointF(c.cx - 26, c.cy + 64));
    stroke(c.p, BLUE, 2);
    c.p.drawRect(QRectF(c.cx + 10, c.cy + 38, 50, 30));
}

// A key cap at `left` at least `least` wide, and wider where its text needs it; gives its
// right edge.
qreal key_cap(const Canvas& c, qreal left, qreal least, const QString& text, const QFont& font) {
    // The text gets 16 units of padding in total. With a least width of 52, an advance of 30
    // leaves the cap at 52, while one of 44 widens it to 60.
    const QRectF cap(left, c.cy - 18, std::max(least, advance(font, text) + 16), 36);
    c.p.setPen(QPen(FRAME, 1.5));
    c.p.setBrush(QColor(50, 50, 65));
    c.p.drawRoundedRect(cap, 6, 6);
    c.p.setPen(Qt::white);
    c.text(cap, Qt::AlignCenter, font, text);
    return cap.right();
}

void tips(const Canvas& c) {
    const qreal shift_right =
        key_cap(c, c.cx - 70, 52, "Shift", point_font(UI_FACE, 11, QFont::Bold));
    c.p.setPen(TEXT_MUTED);
    // Placed from the first cap's real right edge, as that cap may have grown: a gap of 4, the
    // 20-unit box for the sign and another 4 make the 28 at which the next cap starts.
    c.text(QRectF(shift_right + 4, c.cy - 18, 20, 36), Qt::AlignCenter, point_font(UI_FACE, 16),
           "+");
    key_cap(c, shift_right + 28, 42, "Drag", point_font(UI_FACE, 9, QFont::Bold));

    c.p.setPen(ACCENT);
    c.text(QRectF(c.cx - 80, c.cy - 60, 160, 20), Qt::AlignCenter,
           point_font(UI_FACE, 9, QFont::Bold), "= Perfect straight line");

    stroke(c.p, RED, 3);
    c.p.drawLine(QPointF(c.cx - 60, c.cy + 40), QPointF(c.cx + 60, c.cy + 40));
    stroke(c.p, BLUE, 3);
    c.p.drawLine(QPointF(c.cx - 60, c.cy + 70), QPointF(c.cx + 10, c.cy + 20));
    c.p.setPen(QPen(TEXT_MUTED, 1, Qt::DashLine));
    c.p.drawLine(QPointF(c.cx - 60, c.cy + 70), QPointF(c.cx + 60, c.cy + 70));
    const QFont small = point_font(UI_FACE, 8);
    const QFontMetricsF metrics(small);
    // The box starts one ascent above cy + 82, which puts the text's baseline at about that height
    // whatever the font's size.
    c.text(QRectF(c.cx - 30, c.cy + 82 - metrics.ascent(), advance(small, "45°"), metrics.height()),
           Qt::AlignLeft | Qt::AlignVCenter, small, "45°");
}

// A public link of the cloud service in its usual form.
QString sample_link() {
    // Only the host of the base URL is used, so its scheme, port and path do not show in the
    // picture.
    return QUrl(QString::fromStdString(api_base())).host() + "/files/a9F3.png";
}

void upload(const Canvas& c) {
    const int x = c.cx;
    const int y = c.cy;
    QPainterPath cloud(QPointF(x - 40, y + 10));
    cloud.cubicTo(QPointF(x - 55, y + 10), QPointF(x - 55, y - 10), QPointF(x - 40, y - 15));
    cloud.cubicTo(QPointF(x - 40, y - 35), QPointF(x - 15, y - 40), QPointF(x - 5, y - 30));
    cloud.cubicTo(QPointF(x + 5, y - 42), QPointF(x + 30, y - 38), QPointF(x + 35, y - 22));
    cloud.cubicTo(QPointF(x + 55, y - 22), QPointF(x + 55, y), QPointF(x + 42, y + 10));
    cloud.closeSubpath();
    c.p.setPen(QPen(ACCENT, 2));
    c.p.setBrush(with_alpha(ACCENT, 25));
    c.p.drawPath(cloud);

    stroke(c.p, ACCENT_LIGHT, 3);
    const QPointF head(x, y - 5);
    c.p.drawLine(QPointF(x, y + 30), head);
    c.p.drawLine(head, QPointF(x - 10, y + 5));
    c.p.drawLine(head, QPointF(x + 10, y + 5));

    // One row under the cloud, centred: the link, then the clipboard sign and "Copied!".
    const QFont link_font = point_font(FIXED_FACE, 9);
    const QFont copied_font = point_font(UI_FACE, 7);
    const QString link = sample_link();
    const qreal link_width = advance(link_font, link);
    const qreal copied_width = advance(copied_font, "Copied!");
    // The summands are link, gap, sign, gap and "Copied!". With widths of 100 and 40 the row is
    // 175 wide and starts at x - 87.5; the sign then stands at x + 26.5 and the last text ends at
    // x + 87.5. A changed gap must also be changed in the positions below.
    const qreal left = x - (link_width + 14 + 17 + 4 + copied_width) / 2;
    c.p.setPen(TEXT_MUTED);
    c.text(QRectF(left, y + 45, link_width, 20), Qt::AlignCenter, link_font, link);

    const qreal sign = left + link_width + 14;
    c.p.setPen(QPen(SUCCESS_GREEN, 1.5));
    c.p.setBrush(Qt::NoBrush);
    c.p.drawRect(QRectF(sign, y + 47, 14, 16));
    c.p.drawRect(QRectF(sign + 3, y + 44, 14, 16));
    // The sign is no text, so it is noted by hand: both sheets together, with 1 unit around them
    // for the pen's width.
    c.note(QRectF(sign - 1, y + 43, 19, 21));
    c.text(QRectF(sign + 21, y + 47, copied_width, 16), Qt::AlignLeft | Qt::AlignVCenter,
           copied_font, "Copied!");
}

void ready(const Canvas& c) {
    const QPointF centre(c.cx, c.cy - 10);
    glow(c.p, centre, 70, SUCCESS_GREEN, {{0, 40}, {0.6, 10}, {1, 0}});
    c.p.setPen(QPen(SUCCESS_GREEN, 3));
    c.p.setBrush(with_alpha(SUCCESS_GREEN, 20));
    c.p.drawEllipse(centre, 38, 38);
    stroke(c.p, SUCCESS_GREEN, 4);
    const QPointF tick[] = {QPointF(c.cx - 16, c.cy - 10), QPointF(c.cx - 4, c.cy + 2),
                            QPointF(c.cx + 18, c.cy - 20)};
    c.p.drawPolyline(tick, 3);

    c.p.setPen(TEXT_MUTED);
    c.text(QRectF(c.cx - 80, c.cy + 50, 160, 20), Qt::AlignCenter, point_font(FIXED_FACE, 10),
           c.region_hotkey);
    c.p.setPen(TEXT_SECONDARY);
    c.text(QRectF(c.cx - 100, c.cy + 70, 200, 20), Qt::AlignCenter, point_font(UI_FACE, 9),
           "to take your first screenshot");
}

using Drawing = void (*)(const Canvas&);
// One picture per page, in page order.
constexpr std::array<Drawing, NUM_PAGES> DRAWINGS{welcome, capture, tools, tips, upload, ready};

} // namespace

PageIllustration::PageIllustration(int page_id, const QString& region_hotkey, QWidget* parent)
    : QWidget(parent), _page_id(page_id), _region_hotkey(region_hotkey) {
    // The upper limit is the design height, so the picture is only ever scaled down; the lower one
    // keeps the scale at 0.65 or more.
    setMinimumHeight(LEAST_HEIGHT);
    setMaximumHeight(DESIGN_HEIGHT);
}

QSize PageIllustration::sizeHint() const {
    return {DESIGN_HEIGHT, DESIGN_HEIGHT};
}

void PageIllustration::_paint(QPainter& p, QList<PaintedText>* parts) const {
    if (_page_id < 0 || _page_id >= NUM_PAGES)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const qreal scale = std::min(1.0, height() / qreal(DESIGN_HEIGHT));
    p.translate(0, (height() - DESIGN_HEIGHT * scale) / 2);
    p.scale(scale, scale);
    // Dividing by the scale gives the width in the drawing's own units: a widget of 400 by 130 has
    // scale 0.65, w 615 and cx 307, which the painter maps back to about the middle.
    const int w = static_cast<int>(width() / scale);
    // The page id is the index, checked above. The table takes its size from NUM_PAGES, so a page
    // added there without a picture would leave a null pointer here.
    DRAWINGS[_page_id]({p, w, w / 2, DESIGN_HEIGHT / 2, _region_hotkey, parts, scale});
}

void PageIllustration::paintEvent(QPaintEvent*) {
    QPainter p(this);
    _paint(p, nullptr);
}

// Runs the real painting into a QPicture that is then dropped, which yields the list without
// touching the screen. The boxes hold for the widget's present size; an unknown page gives an
// empty list.
QList<PaintedText> PageIllustration::painted_texts() const {
    QList<PaintedText> parts;
    QPicture picture;
    QPainter p(&picture);
    _paint(p, &parts);
    return parts;
}

} // namespace glimbrel::onboarding
