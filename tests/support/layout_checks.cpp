/*
 * Inspects a shown window and its visible child widgets and returns readable descriptions of what
 * looks wrong. layout_faults is the entry: it checks the window's colour and size, then walks the
 * widgets and hands each to the check_ functions, which append to one shared list and never stop
 * at the first fault. Sizes come from Qt's own hints and font metrics, while ticks, arrows and the
 * background are judged from grabbed pixels. The small predicates at the top decide which widgets
 * a rule applies to, so that normal Qt constructions are not reported.
 */
#include "layout_checks.h"

#include "widgets/painted_text.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextLayout>
#include <QWindow>

namespace glimbrel::test {
namespace {

using widgets::PaintedText;

// Rounding of fractional font metrics.
constexpr qreal SLACK = 0.5;

// Names a widget in a fault by class, object name and text, e.g. QLabel #title "Hello". The text
// is cut to 40 characters and its line breaks become spaces, which keeps a fault on one line.
QString describe(const QWidget* widget) {
    QString name = widget->metaObject()->className();
    if (!widget->objectName().isEmpty())
        name += " #" + widget->objectName();
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    if (!text.isEmpty())
        name += " \"" + text.left(40).replace('\n', ' ') + "\"";
    return name;
}

// Strips markup the way a label would interpret it, so the glyph check sees the characters shown
// and not the tags. AutoText is decided by Qt's own guess, as in QLabel.
QString plain(const QString& text, Qt::TextFormat format) {
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }
    return text;
}

// Characters no installed font can draw, as "U+2316": the face that the font in force or its
// fallbacks pick for them lacks them (QFontMetrics::inFontUcs4 says yes to some of those).
QStringList missing_glyphs(const QString& text, const QFont& font) {
    QStringList missing;
    // Going through UCS-4 keeps a character outside the basic plane in one piece instead of two
    // surrogates. Spaces, control and format characters are skipped because they need no visible
    // glyph.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control ||
            QChar::category(c) == QChar::Other_Format)
            continue;
        // Laying out the single character makes Qt choose a fallback face as it would when
        // painting. The glyph runs then tell which face was chosen, and that face is asked whether
        // it has the character.
        QTextLayout layout(QString::fromUcs4(&c, 1), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        bool drawn = false;
        for (const QGlyphRun& run : layout.glyphRuns())
            drawn = drawn || run.rawFont().supportsCharacter(c);
        if (!drawn)
            missing << QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar('0')).toUpper();
    }
    missing.removeDuplicates();
    return missing;
}

// Whether `layout` or one of its nested layouts places `widget`.
bool places(const QLayout* layout, const QWidget* widget) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget)
            return true;
        if (item->layout() && places(item->layout(), widget))
            return true;
    }
    return false;
}

// False for a widget positioned by hand, which may lie over its siblings on purpose. Only the
// parent's layout and those nested in it are searched.
bool laid_out(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    return parent && parent->layout() && places(parent->layout(), widget);
}

// Children of a scroll area's viewport are meant to be larger than it.
bool in_viewport(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    const auto* area =
        parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    return area && area->viewport() == parent;
}

// A part of another control (a spin box's editor, a combo box's list), not one of its own.
bool inner_part(const QWidget* widget) {
    // Goes by the direct parent, except that a scroll bar counts as a part wherever it sits.
    const QWidget* parent = widget->parentWidget();
    return qobject_cast<const QAbstractSpinBox*>(parent) ||
           qobject_cast<const QComboBox*>(parent) || qobject_cast<const QScrollBar*>(widget);
}

// Whether a user operates the widget, so that it needs an accessible name. Inner parts are ruled
// out first, since a spin box's editor is a QLineEdit and a scroll bar is a QAbstractSlider. A
// scroll area counts only if it can take the focus.
bool interactive(const QWidget* widget) {
    if (inner_part(widget))
        return false;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) ||
           (qobject_cast<const QAbstractScrollArea*>(widget) &&
            widget->focusPolicy() != Qt::NoFocus);
}

// One dimension too small is enough for a fault; an exact fit passes.
void check_room(const QString& name, QSize need, QSize has, QStringList& faults) {
    if (need.width() > has.width() || need.height() > has.height())
        faults << name + QStringLiteral(": needs %1x%2, has %3x%4")
                             .arg(need.width())
                             .arg(need.height())
                             .arg(has.width())
                             .arg(has.height());
}

// Picks the measure by widget type, as each type reports its needs differently. Types without a
// branch here pass unchecked.
void check_text_fits(const QWidget* widget, QStringList& faults) {
    const QString name = describe(widget);
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty())
            return;
        // With word wrap the height depends on the width, so the question is how tall the text
        // gets at the label's present width.
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height())
                faults << name + QStringLiteral(": wrapped text needs %1 px, has %2")
                                     .arg(label->heightForWidth(label->width()))
                                     .arg(label->height());
            return;
        }
        check_room(name, label->minimumSizeHint(), label->size(), faults);
        return;
    }
    // A button without text is left out, so an icon button may be smaller than its size hint.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (!button->text().isEmpty())
            check_room(name, button->sizeHint(), button->size(), faults);
        return;
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        // Only a visible placeholder is measured: entered text hides it and can be scrolled, so a
        // long value is no fault.
        const QString shown = edit->text().isEmpty() ? edit->placeholderText() : QString();
        // Filled in by hand because QLineEdit's initStyleOption is protected. The style needs the
        // frame width to work out where the text may go.
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->contentsRect();
        option.lineWidth =
            edit->hasFrame()
                ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                : 0;
        const QRect contents =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QMargins margins = edit->textMargins();
        // QLineEdit's own inner margin of 2 px at each side.
        const qreal room = contents.width() - margins.left() - margins.right() - 4;
        // With contents 200 px wide and text margins of 8 at both sides, room is 200 - 8 - 8 - 4 =
        // 180, and a placeholder of up to 180.5 px passes.
        if (!shown.isEmpty() && QFontMetricsF(edit->font()).horizontalAdvance(shown) > room + SLACK)
            faults << name + ": placeholder \"" + shown + "\" is cut";
        return;
    }
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
        if (!edit->toPlainText().isEmpty() || edit->placeholderText().isEmpty())
            return;
        const qreal margin = edit->document()->documentMargin();
        const QRectF room =
            QRectF(edit->viewport()->rect()).adjusted(margin, margin, -margin, -margin);
        // The height of 1e6 is as good as unlimited, so the result is the height the wrapped
        // placeholder wants at this width, to be compared with the real one.
        const QRectF need = QFontMetricsF(edit->font())
                                .boundingRect(QRectF(room.topLeft(), QSizeF(room.width(), 1e6)),
                                              Qt::TextWordWrap, edit->placeholderText());
        if (need.height() > room.height() + SLACK)
            faults << name + QStringLiteral(": placeholder needs %1 px, the box shows %2")
                                 .arg(need.height())
                                 .arg(room.height());
    }
}

// The strings whose characters must be drawable. Text in a line edit that hides its input is left
// out, so it never reaches a fault message, and a combo box gives every item, not just the current
// one.
QStringList texts_of(const QWidget* widget) {
    QStringList texts;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        texts << plain(label->text(), label->textFormat());
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        texts << button->text();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        texts << edit->placeholderText()
              << (edit->echoMode() == QLineEdit::Normal ? edit->text() : QString());
    else if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        texts << edit->placeholderText();
    else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    return texts;
}

void check_glyphs(const QWidget* widget, QStringList& faults) {
    for (const QString& text : texts_of(widget))
        if (const QStringList missing = missing_glyphs(text, widget->font()); !missing.isEmpty())
            faults << describe(widget) + ": no font has " + missing.join(", ");
}

// Checks texts and pictures a widget paints itself, which no child widget or size hint reveals. An
// entry with empty text stands for a picture: it must lie inside the widget and overlap nothing,
// but has no text to measure.
void check_painted(const QWidget* widget, const widgets::PaintsTexts& painter,
                   QStringList& faults) {
    const QList<PaintedText> parts = painter.painted_texts();
    const QRectF area = QRectF(widget->rect()).adjusted(-SLACK, -SLACK, SLACK, SLACK);
    for (int i = 0; i < parts.size(); ++i) {
        const PaintedText& part = parts[i];
        const QString name =
            describe(widget) + " \"" + (part.text.isEmpty() ? "picture" : part.text) + "\"";
        if (!area.contains(part.box))
            faults << name + " lies outside the widget";
        if (!part.text.isEmpty()) {
            // Measured with the part's own flags inside its own box, so text that may wrap is
            // wrapped at the box's width first.
            const QRectF need =
                QFontMetricsF(part.font).boundingRect(part.box, part.flags, part.text);
            if (need.width() > part.box.width() + SLACK ||
                need.height() > part.box.height() + SLACK)
                faults << name + QStringLiteral(" needs %1x%2, has %3x%4")
                                     .arg(need.width())
                                     .arg(need.height())
                                     .arg(part.box.width())
                                     .arg(part.box.height());
            if (const QStringList missing = missing_glyphs(part.text, part.font);
                !missing.isEmpty())
                faults << name + ": no font has " + missing.join(", ");
        }
        // Starting at i + 1 reports each pair once. Boxes that merely share an edge do not
        // intersect.
        for (int j = i + 1; j < parts.size(); ++j)
            if (part.box.intersects(parts[j].box))
                faults << name + " overlaps \"" +
                              (parts[j].text.isEmpty() ? "picture" : parts[j].text) + "\"";
    }
}

// Whether anything is drawn inside `area` of `widget` (shrunk by `inset`): some pixels stand
// out from the area's own colour, as a tick or an arrow does.
bool drawn_inside(const QWidget* widget, QRect area, int inset) {
    const QImage image = const_cast<QWidget*>(widget)->grab().toImage();
    // The grabbed picture is in device pixels while `area` is in logical ones. An 18 x 18 area
    // with an inset of 3 shrinks to 12 x 12, which at scale 2 is 24 x 24 pixels.
    const qreal scale = image.devicePixelRatio();
    area = area.adjusted(inset, inset, -inset, -inset);
    const QRect pixels(QPoint(qRound(area.left() * scale), qRound(area.top() * scale)),
                       area.size() * scale);
    QHash<QRgb, int> counts;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            ++counts[image.pixel(x, y)];
    // The most frequent colour is taken as the background. The start value 0 counts as zero
    // occurrences unless that colour is present, so the first colour met replaces it.
    QRgb ground = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    int standing_out = 0;
    // A colour stands out when one channel differs by more than 60. On a ground of grey 40, grey
    // 110 counts (70 apart) and grey 90 does not (50), which leaves out faint shading.
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (std::max({std::abs(qRed(it.key()) - qRed(ground)),
                      std::abs(qGreen(it.key()) - qGreen(ground)),
                      std::abs(qBlue(it.key()) - qBlue(ground))}) > 60)
            standing_out += it.value();
    // The least amount grows with the pixel density: 3 pixels at scale 1, 12 at scale 2.
    return standing_out >= 3 * scale * scale;
}

// Catches marks that went missing in styling: the control works but its tick or arrows are not
// painted.
void check_marks(const QWidget* widget, QStringList& faults) {
    if (const auto* box = qobject_cast<const QCheckBox*>(widget); box && box->isChecked()) {
        QStyleOptionButton option;
        option.initFrom(box);
        // initFrom knows only general widget state, so the ticked state is added here. The option
        // serves to locate the indicator; the pixels come from the box itself.
        option.state |= QStyle::State_On;
        option.text = box->text();
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        // The inset of 3 keeps the indicator's border from being taken for a tick.
        if (!drawn_inside(box, indicator, 3))
            faults << describe(box) + " is ticked but shows no tick";
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget);
        spin && spin->buttonSymbols() != QAbstractSpinBox::NoButtons) {
        QStyleOptionSpinBox option;
        option.initFrom(spin);
        option.subControls = QStyle::SC_All;
        option.buttonSymbols = spin->buttonSymbols();
        option.frame = spin->hasFrame();
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        // Both buttons are checked separately, so one arrow that is painted does not make up for
        // another that is not.
        for (const auto control : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown})
            if (!drawn_inside(
                    spin, spin->style()->subControlRect(QStyle::CC_SpinBox, &option, control, spin),
                    1))
                faults << describe(spin) + " shows an empty step button";
    }
}

// Compares only direct children that the parent's layout places. Deeper levels are covered because
// layout_faults calls this for each visible widget.
void check_overlaps(const QWidget* parent, QStringList& faults) {
    QList<const QWidget*> placed;
    for (const QObject* child : parent->children())
        if (const auto* widget = qobject_cast<const QWidget*>(child);
            widget && !widget->isWindow() && widget->isVisible() && laid_out(widget))
            placed << widget;
    // Geometries of siblings share the parent's coordinates, so they compare directly. Neighbours
    // that only touch do not intersect.
    for (int i = 0; i < placed.size(); ++i)
        for (int j = i + 1; j < placed.size(); ++j)
            if (placed[i]->geometry().intersects(placed[j]->geometry()))
                faults << describe(placed[i]) + " overlaps " + describe(placed[j]);
}

// A light window stands out of the dark program: its most common colour, taken from its
// picture so that style sheets count as well as the palette.
void check_darkness(const QWidget* window, QStringList& faults) {
    // Shrinking to 64 x 64 bounds the work to 4096 pixels. The fast transformation picks existing
    // pixels and does not blend them, so the colours counted are ones really in the picture.
    const QImage image = const_cast<QWidget*>(window)->grab().toImage().scaled(
        64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                ++counts[image.pixel(x, y)];
    // Only opaque pixels were counted. If there were none, ground stays 0, which is black, and
    // nothing is reported.
    QRgb ground = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    // Lightness is the mean of the largest and smallest channel: #202020 gives 32 and passes,
    // #f0f0f0 gives 240 and is reported.
    if (QColor(ground).lightness() > 128)
        faults
            << QStringLiteral("a light window (%1) in a dark program").arg(QColor(ground).name());
}

} // namespace

// The window must be on show when this is called: children of a hidden window are not visible and
// would be skipped. An empty list means no check found a fault.
QStringList layout_faults(const QWidget* window) {
    QStringList faults;
    check_darkness(window, faults);
    // frameGeometry includes the window manager's frame, and availableGeometry leaves out space
    // reserved for panels. Position matters too: a small window partly off the screen is reported
    // as well.
    if (const QScreen* screen = window->screen();
        screen && !screen->availableGeometry().contains(window->frameGeometry()))
        faults << QStringLiteral("the window (%1x%2) does not fit the screen's %3x%4")
                      .arg(window->frameGeometry().width())
                      .arg(window->frameGeometry().height())
                      .arg(screen->availableGeometry().width())
                      .arg(screen->availableGeometry().height());
    QList<const QWidget*> widgets{window};
    // findChildren goes through all levels. Child windows such as dialogs and popups are left out,
    // as they are not confined to their parent's area.
    for (const QWidget* child : window->findChildren<QWidget*>())
        if (!child->isWindow() && child->isVisible())
            widgets << child;
    for (const QWidget* widget : widgets) {
        check_overlaps(widget, faults);
        // The window itself only has its children compared; the checks below need a parent widget
        // or concern single controls.
        if (widget == window)
            continue;
        // Viewport children may be larger than the visible part because they scroll, and inner
        // parts are placed by their own control.
        if (!in_viewport(widget) && !inner_part(widget) &&
            !widget->parentWidget()->rect().contains(widget->geometry()))
            faults << describe(widget) + " is cut by " + describe(widget->parentWidget());
        check_text_fits(widget, faults);
        check_glyphs(widget, faults);
        check_marks(widget, faults);
        if (const auto* painter = dynamic_cast<const widgets::PaintsTexts*>(widget))
            check_painted(widget, *painter, faults);
        if (interactive(widget)) {
            // Asks for the name a screen reader would get, which Qt may derive from the text or a
            // buddy label. A name of nothing but spaces counts as missing.
            QAccessibleInterface* accessible =
                QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
            if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
                faults << describe(widget) + " has no accessible name";
        }
    }
    return faults;
}

} // namespace glimbrel::test
