/*
 * Sizes the canvas's in-place text entry while it is open and turns its contents into annotations
 * when editing ends. Each change in the entry requests a resize through a timer, and
 * _do_auto_resize_text then fits the widget to its lines. _finalize_text has two outcomes: with
 * _active_arrowtext_idx set the text becomes the label of that arrow, otherwise it is committed as
 * a new text annotation. _text_image_pos and the pre-edit colour and width are shared with the
 * code that opens the entry, and must be read before they are reset.
 */
#include "editor/canvas.h"

#include "editor/annotation_style.h"
#include "editor/guard.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace glimbrel::editor {

bool AnnotationCanvas::has_active_text() const {
    // isVisible() is also false while a parent is hidden, whereas _finalize_text checks
    // isHidden(), so an open entry on a canvas that is off screen can still be committed.
    return _text_edit && _text_edit->isVisible();
}

QString AnnotationCanvas::_text_style(const QColor& text_color) {
    const QString color = text_color.name(QColor::HexRgb);
    return QStringLiteral("QPlainTextEdit { background: transparent; border: none; color: %1; "
                          "padding: 2px; selection-background-color: %1; "
                          "selection-color: #fff; }")
        .arg(color);
}

// Point size of the entry's font for a width at the current zoom (halves round to even).
int AnnotationCanvas::_text_display_size(int width) const {
    // A text size of 25 at zoom 0.5 gives 12.5 and so 12; the floor of 8 keeps the entry readable
    // when zoomed far out.
    return std::max(8, static_cast<int>(std::nearbyint(text_size_for(width) * _zoom)));
}

void AnnotationCanvas::_auto_resize_text() {
    // Starting a running timer would restart it and put the resize off for as long as typing goes
    // on.
    if (!_text_resize_timer->isActive())
        _text_resize_timer->start();
}

// Height from the block count and the line spacing: the document's own size lags behind
// for plain-text layouts.
void AnnotationCanvas::_do_auto_resize_text() {
    if (!_text_edit)
        return;
    run_quietly([&] {
        QPlainTextEdit& edit = *_text_edit;
        const QFontMetricsF metrics(edit.font());
        const double size = edit.font().pointSizeF();
        const double margin = edit.document()->documentMargin();
        const int lines = std::max(1, edit.document()->blockCount());
        const double spacing = metrics.lineSpacing();
        // Three lines at a spacing of 20 with a margin of 2 want 60 + 4 + 8 = 72 pixels.
        const int wanted_h = static_cast<int>(lines * spacing + 2 * margin + 8);
        const int min_h = static_cast<int>(std::max(1.8 * size, spacing) + 8);
        // Never below min_h, so an entry near the bottom edge keeps the height of a line even if
        // it sticks out.
        const int max_h = std::max(height() - edit.y() - 4, min_h);
        const int h = std::min(std::max(wanted_h, min_h), max_h);

        double longest = 0;
        for (const QString& line : edit.toPlainText().split(QLatin1Char('\n')))
            longest = std::max(longest, metrics.horizontalAdvance(line));
        const int wanted_w =
            std::min(std::max(100, static_cast<int>(longest + static_cast<int>(2 * margin) + 18)),
                     std::max(width() - edit.x() - 4, 100));
        // The width only grows, while the height follows the lines both ways.
        edit.setFixedSize(std::max(edit.width(), wanted_w), h);
    });
}

void AnnotationCanvas::_finalize_text() {
    if (!_text_edit) { // none open, or destroyed and forgotten
        _text_image_pos.reset();
        _active_arrowtext_idx = -1;
        return;
    }
    QPlainTextEdit* edit = _text_edit;
    bool hidden = false;
    if (!run_quietly([&] { hidden = edit->isHidden(); })) {
        _text_edit = nullptr;
        _text_image_pos.reset();
        _active_arrowtext_idx = -1;
        return;
    }
    if (hidden)
        return;
    QString text;
    run_quietly([&] { text = edit->toPlainText().trimmed(); });

    if (_active_arrowtext_idx >= 0) {
        const int index = _active_arrowtext_idx;
        // Cleared before anything else, so a later call cannot treat another text as this arrow's
        // label.
        _active_arrowtext_idx = -1;
        if (_is_valid_index(index)) {
            if (!text.isEmpty()) {
                annotations[index].text = text;
                // Sized from the arrow's own width, not from the canvas's current one.
                annotations[index].font_size = text_size_for(annotations[index].width);
            } else {
                // An arrow left without its label leaves no trace, not even its undo step.
                annotations.erase(annotations.begin() + index);
                // Indices after the erased one move down: with arrow 2 gone, selection 4 becomes
                // 3.
                if (_selected_idx == index)
                    _selected_idx = -1;
                else if (_selected_idx > index)
                    --_selected_idx;
                // This takes off the newest step, so no other undo step may be saved between
                // committing the arrow and ending its label.
                if (!_undo_stack.empty())
                    _undo_stack.pop_back();
            }
        }
        _close_text_edit();
        _invalidate_cache();
        update();
        return;
    }

    // Blank text commits nothing. For a text reopened by _edit_text_annotation that means
    // deletion, which the undo step saved there can reverse.
    if (!text.isEmpty()) {
        // The stored position is exact; the widget's own was cut to whole pixels when it was
        // placed.
        const QPointF pos = _text_image_pos ? *_text_image_pos : _to_image(edit->pos());
        const int size = text_size_for(current_width);
        const bool bold = edit->font().bold();
        const QFontMetricsF metrics(annotation_font(size, bold));
        // Reverses the corner computed in _edit_text_annotation: corner (100, 50) with an ascent
        // of 15 gives baseline (104, 69).
        const QPointF baseline(pos.x() + 4, pos.y() + 4 + metrics.ascent());
        _commit_annotation(Annotation(bold ? QStringLiteral("textbold") : QStringLiteral("text"),
                                      current_color, current_width, {baseline}, text, size));
    }
    _close_text_edit();
    // Only after the commit above, which takes the edited text's style from current_color and
    // current_width.
    if (_pre_edit_color) {
        current_color = *_pre_edit_color;
        _pre_edit_color.reset();
    }
    if (_pre_edit_width) {
        current_width = *_pre_edit_width;
        _pre_edit_width.reset();
    }
    update();
}

} // namespace glimbrel::editor
