/*
 * Lays an invisible text editor over the host for typing a text or an arrow's label: it handles
 * keys, caret and selection, while `typed` announces each change that has to be painted. `finish`
 * ends an entry and sends its text out, as a label when `_label_index` is set and as a new text
 * otherwise. `close` takes the editor down without sending anything; it leaves `_label_index`
 * alone, so whoever ends a label resets that as well.
 */
#include "editor/text_entry.h"

#include "editor/annotation.h"
#include "editor/annotation_style.h"
#include "editor/guard.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace glimbrel::editor {
namespace {

// Point size of the entry's font for a width at the zoom (halves round to even).
int display_size_for(int width, double zoom) {
    // A text size of 20 at zoom 1.25 gives 25; at zoom 0.25 it would give 5 and is raised to 8.
    return std::max(8, static_cast<int>(std::nearbyint(text_size_for(width) * zoom)));
}

} // namespace

// Text and selection are transparent because the painters draw them in the annotation's look. The
// padding is part of the offset in `typed_baseline` and must change with it.
QString text_entry_style() {
    return QStringLiteral("QPlainTextEdit { background: transparent; border: none; "
                          "color: transparent; padding: 2px; "
                          "selection-background-color: transparent; "
                          "selection-color: transparent; }");
}

// Padding 2 and document margin 2: the entry's first line starts 4 pixels in.
QPointF typed_baseline(QPointF corner, int size, bool bold) {
    // A corner at (10, 20) with an ascent of 15 puts the baseline at (14, 39).
    return {corner.x() + 4, corner.y() + 4 + QFontMetricsF(annotation_font(size, bold)).ascent()};
}

TextEntry::TextEntry(QWidget& host) : QObject(&host), _host(host) {
    _resize_timer = new QTimer(this);
    _resize_timer->setSingleShot(true);
    _resize_timer->setInterval(16);
    connect(_resize_timer, &QTimer::timeout, this, [this] { _resize(); });
}

QPlainTextEdit* TextEntry::widget() const {
    return _edit;
}

bool TextEntry::is_active() const {
    return _edit && _edit->isVisible();
}

// An earlier entry has to be finished or closed first, since `_edit` is simply overwritten.
bool TextEntry::open(QPointF pos, bool bold, int width, double zoom) {
    const bool opened = run_logged(canvas_log(), "_start_text error", [&] {
        // Kept because the widget sits on whole pixels: 10.5 at zoom 1.5 is 15.75, placed at 15,
        // which would lead back to 10.
        _image_pos = pos;
        const int display_size = display_size_for(width, zoom);
        auto* edit = new QPlainTextEdit(&_host);
        _edit = edit;
        edit->setFont(annotation_font(display_size, bold));
        edit->setStyleSheet(text_entry_style());
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->document()->setDocumentMargin(2);
        const int x = static_cast<int>(pos.x() * zoom);
        const int y = static_cast<int>(pos.y() * zoom);
        // Reaches to the host's right edge but is at least 100 wide; a display size of 20 gives a
        // height of 36 + 8 = 44.
        edit->setGeometry(x, y, std::max(100, _host.width() - x),
                          static_cast<int>(display_size * 1.8) + 8);
        connect(edit, &QPlainTextEdit::textChanged, this, [this] {
            _resize_soon();
            emit typed();
        });
        // Moving the caret or the selection leaves the text as it is but still has to be painted.
        connect(edit, &QPlainTextEdit::cursorPositionChanged, this, &TextEntry::typed);
        connect(edit, &QPlainTextEdit::selectionChanged, this, &TextEntry::typed);
        edit->show();
        edit->setFocus();
    });
    if (!opened)
        close();
    return opened && _edit;
}

// Placed so that its first line lies on the label's baseline.
bool TextEntry::open_label(int index, const Annotation& arrow, double zoom) {
    const bool opened = run_logged(canvas_log(), "_start_arrowtext_inline error", [&] {
        _label_index = index;
        const QPointF baseline = arrow_label_anchor(arrow);
        const double ascent =
            QFontMetricsF(annotation_font(text_size_for(arrow.width), false)).ascent();
        // The reverse of `typed_baseline`, in image pixels: a baseline at (14, 39) with an ascent
        // of 15 gives the corner (10, 20).
        open(QPointF(baseline.x() - 4, baseline.y() - ascent - 4), false, arrow.width, zoom);
    });
    // Without an entry the arrow simply stays unlabelled.
    if (!opened || !_edit) {
        // `open` guards itself, so a failure inside it shows only as a missing `_edit`.
        _label_index = -1;
        close();
        return false;
    }
    return true;
}

void TextEntry::set_width(int width, double zoom) {
    if (!_edit)
        return;
    run_logged(canvas_log(), "set_width text edit update error", [&] {
        QFont font = _edit->font();
        font.setPointSize(display_size_for(width, zoom));
        _edit->setFont(font);
        _resize();
    });
}

// True when a visible entry was ended, even one with blank text. A hidden entry is left as it is
// and gives false.
bool TextEntry::finish(double zoom) {
    if (!_edit) { // none open, or destroyed and forgotten
        _image_pos.reset();
        _label_index = -1;
        return false;
    }
    QPlainTextEdit* edit = _edit;
    bool hidden = false;
    if (!run_quietly([&] { hidden = edit->isHidden(); })) {
        // An entry that cannot even be queried is forgotten without `close`, which would touch it
        // again.
        _edit = nullptr;
        _image_pos.reset();
        _label_index = -1;
        return false;
    }
    if (hidden)
        return false;
    QString text;
    run_quietly([&] { text = edit->toPlainText().trimmed(); });
    if (_label_index >= 0) {
        const int index = _label_index;
        // Cleared before the signal, so that a slot calling `abandon_label` finds no label to
        // drop. An empty label is still reported, while an empty text is not.
        _label_index = -1;
        emit label_finished(index, text);
    } else if (!text.isEmpty()) {
        const QPointF pos = _image_pos ? *_image_pos : QPointF(edit->pos()) / zoom;
        emit committed(text, pos, edit->font().bold());
    }
    close();
    return true;
}

// Drops what was typed without a signal; an entry for a plain text stays open.
void TextEntry::abandon_label() {
    if (_label_index < 0)
        return;
    _label_index = -1;
    close();
}

void TextEntry::close() {
    if (QPlainTextEdit* edit = _edit) {
        // A hidden entry that kept the focus would still take the canvas's keys.
        if (edit->hasFocus())
            _host.setFocus(Qt::OtherFocusReason);
        edit->hide();
        // Deletion waits for the event loop, so that a close reached from one of the entry's own
        // handlers does not destroy it while that handler runs.
        edit->deleteLater();
    }
    _edit = nullptr;
    _image_pos.reset();
}

std::optional<TextEntry::Style> TextEntry::take_kept_style() {
    // Hands the style over once; the next call gets nothing until `_kept` is set again.
    return std::exchange(_kept, std::nullopt);
}

void TextEntry::_resize_soon() {
    // A running timer is not restarted, so steady typing cannot put the resize off: changes within
    // 16 milliseconds share one.
    if (!_resize_timer->isActive())
        _resize_timer->start();
}

// Height from the block count and the line spacing: the document's own size lags behind
// for plain-text layouts.
void TextEntry::_resize() {
    if (!_edit)
        return;
    run_quietly([&] {
        QPlainTextEdit& edit = *_edit;
        const QFontMetricsF metrics(edit.font());
        const double size = edit.font().pointSizeF();
        const double margin = edit.document()->documentMargin();
        const int lines = std::max(1, edit.document()->blockCount());
        const double spacing = metrics.lineSpacing();
        // Three lines with a spacing of 20 and a margin of 2 want 60 + 4 + 8 = 72.
        const int wanted_h = static_cast<int>(lines * spacing + 2 * margin + 8);
        const int min_h = static_cast<int>(std::max(1.8 * size, spacing) + 8);
        // Leaves 4 pixels to the host's lower edge: a host 100 high with the entry at 50 allows
        // 46. The minimum wins over this limit, so one line always fits.
        const int max_h = std::max(_host.height() - edit.y() - 4, min_h);
        const int h = std::min(std::max(wanted_h, min_h), max_h);

        double longest = 0;
        for (const QString& line : edit.toPlainText().split(QLatin1Char('\n')))
            longest = std::max(longest, metrics.horizontalAdvance(line));
        // Never capped by the canvas's edge: a narrower entry would scroll its line away.
        const int wanted_w =
            std::max(100, static_cast<int>(longest + static_cast<int>(2 * margin) + 18));
        // The width only grows, while the height also shrinks when lines are deleted. A longest
        // line of 150 wants 150 + 4 + 18 = 172.
        edit.setFixedSize(std::max(edit.width(), wanted_w), h);
    });
}

} // namespace glimbrel::editor
