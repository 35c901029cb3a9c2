#include "editor/canvas.h"

#include "editor/annotation_style.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

namespace glimbrel::editor {

bool AnnotationCanvas::has_active_text() const {
    return _text.is_active();
}

QPlainTextEdit* AnnotationCanvas::text_entry() const {
    return _text.widget();
}

// The text leaves the list while it is edited and comes back on commit at the top of the
// stacking order, in its own colour and width; the canvas's own come back after the commit.
void AnnotationCanvas::_edit_text_annotation(int index, QPointF click_pos) {
    if (!_is_valid_index(index) || !is_text_kind(annotations[index].tool))
        return;
    _save_undo();
    const Annotation ann = annotations[index];
    const QPointF base = ann.points.isEmpty() ? click_pos : ann.points.first();
    const QFontMetricsF metrics(text_font(ann));
    const QPointF corner(base.x() - 4, base.y() - metrics.ascent() - 4);
    annotations.erase(annotations.begin() + index);
    _view.invalidate();
    _deselect();
    if (!_text.open(corner, ann.tool == Kind::textbold, ann.width, ann.color, _zoom)) {
        // No entry could be opened: the text stays as it was.
        annotations.insert(annotations.begin() + index, ann);
        _history.drop_newest();
        _changed();
        return;
    }
    _text.keep_style({current_color, current_width});
    current_color = ann.color;
    current_width = ann.width;
    _text.widget()->setPlainText(ann.text);
    _text.widget()->moveCursor(QTextCursor::End);
    update();
}

void AnnotationCanvas::_finalize_text() {
    if (!_text.finish(_zoom))
        return;
    if (const auto kept = _text.take_kept_style()) {
        current_color = kept->color;
        current_width = kept->width;
    }
    update();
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
    select(add_annotation(
        Annotation(Kind::text, current_color, current_width, {baseline}, trimmed, size)));
}

} // namespace glimbrel::editor
