#include "editor/canvas.h"

#include "editor/annotation_style.h"
#include "editor/guard.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

namespace glimbrel::editor {

// A borderless, transparent entry laid over the spot where the text will be drawn.
void AnnotationCanvas::_start_text(QPointF pos, bool bold) {
    const bool opened = run_logged(canvas_log(), "_start_text error", [&] {
        _text_image_pos = pos;
        const int display_size = _text_display_size(current_width);
        auto* edit = new QPlainTextEdit(this);
        _text_edit = edit;
        edit->setFont(annotation_font(display_size, bold));
        edit->setStyleSheet(_text_style(current_color));
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->document()->setDocumentMargin(2);
        const int x = static_cast<int>(pos.x() * _zoom);
        const int y = static_cast<int>(pos.y() * _zoom);
        edit->setGeometry(x, y, std::max(100, width() - x),
                          static_cast<int>(display_size * 1.8) + 8);
        connect(edit, &QPlainTextEdit::textChanged, this, [this] { _auto_resize_text(); });
        edit->show();
        edit->setFocus();
    });
    if (!opened)
        _close_text_edit();
}

// The label entry of a freshly committed arrow+text, just above and right of its tail.
void AnnotationCanvas::_start_arrowtext_inline(const Annotation& ann, int index) {
    if (ann.points.size() < 2)
        return;
    const QPointF tail = ann.points.first();
    const QColor color = ann.color;
    const int size = text_size_for(ann.width);
    const bool opened = run_logged(canvas_log(), "_start_arrowtext_inline error", [&] {
        _active_arrowtext_idx = index;
        _start_text(QPointF(tail.x() + 4, tail.y() - size / 2.0), false);
        if (_text_edit)
            _text_edit->setStyleSheet(_text_style(color));
    });
    // Without an entry the arrow simply stays unlabelled.
    if (!opened || !_text_edit) {
        _active_arrowtext_idx = -1;
        _close_text_edit();
    }
}

// The text leaves the list while it is edited and comes back on commit at the top of the
// stacking order, in its own colour and width; the canvas's own come back after the commit.
void AnnotationCanvas::_edit_text_annotation(int index, QPointF click_pos) {
    if (!_is_valid_index(index) || !is_text_kind(annotations[index].tool))
        return;
    _save_undo();
    const Annotation ann = annotations[index];
    const bool bold = ann.tool == QLatin1String("textbold");
    const QPointF base = ann.points.isEmpty() ? click_pos : ann.points.first();
    const QFontMetricsF metrics(annotation_font(ann.font_size, bold));
    const QPointF corner(base.x() - 4, base.y() - metrics.ascent() - 4);
    annotations.erase(annotations.begin() + index);
    _invalidate_cache();
    _deselect();
    _pre_edit_color = current_color;
    _pre_edit_width = current_width;
    current_color = ann.color;
    current_width = ann.width;
    _start_text(corner, bold);
    if (!_text_edit) {
        // No entry could be opened: the text stays as it was.
        annotations.insert(annotations.begin() + index, ann);
        _undo_stack.pop_back();
        current_color = *_pre_edit_color;
        current_width = *_pre_edit_width;
        _pre_edit_color.reset();
        _pre_edit_width.reset();
        _invalidate_cache();
        update();
        return;
    }
    _text_edit->setPlainText(ann.text);
    _text_edit->moveCursor(QTextCursor::End);
    update();
}

void AnnotationCanvas::_abandon_arrowtext_edit() {
    if (_active_arrowtext_idx < 0)
        return;
    _active_arrowtext_idx = -1;
    _close_text_edit();
}

void AnnotationCanvas::_close_text_edit() {
    if (QPlainTextEdit* edit = _text_edit) {
        edit->hide();
        edit->deleteLater();
    }
    _text_edit = nullptr;
    _text_image_pos.reset();
}

// Centred on the screenshot, not on the part in view; blank text makes nothing.
void AnnotationCanvas::paste_text_annotation(const QString& text) {
    _finalize_text();
    _deselect();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    const int size = text_size_for(current_width);
    const QFontMetricsF metrics(annotation_font(size, false));
    const QPointF centre(screenshot.width() / 2.0, screenshot.height() / 2.0);
    const QPointF baseline(
        std::max(10.0, centre.x() - metrics.horizontalAdvance(trimmed.left(20)) / 2),
        std::max(metrics.ascent() + 10, centre.y() + metrics.ascent() / 2));
    Annotation ann(QStringLiteral("text"), current_color, current_width, {baseline}, trimmed, size);
    _save_undo();
    annotations.push_back(std::move(ann));
    _invalidate_cache();
    emit annotation_added();
    _select(static_cast<int>(annotations.size()) - 1);
    update();
}

} // namespace glimbrel::editor
