#include "editor/canvas.h"

#include "editor/annotation_style.h"
#include "editor/drag_constraints.h"
#include "editor/guard.h"
#include "editor/image_encoder.h"
#include "editor/image_export.h"
#include "editor/paint_text.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace glimbrel::editor {
namespace {

// Longer than the gap between the steps of a wheel turn or a held key.
constexpr int ZOOM_PAUSE_MS = 150;

} // namespace

AnnotationCanvas::AnnotationCanvas(const QPixmap& screenshot, double zoom, QWidget* parent)
    : QWidget(parent), screenshot(screenshot), _zoom(std::clamp(zoom, ZOOM_MIN, ZOOM_MAX)),
      _text(*this) {
    connect(&_text, &TextEntry::committed, this,
            [this](const QString& text, QPointF pos, bool bold) {
                add_annotation(_typed_text(text, pos, bold));
            });
    connect(&_text, &TextEntry::typed, this, [this] { _repaint_typed(); });
    // An arrow left without its label leaves no trace, not even its undo step.
    connect(&_text, &TextEntry::label_finished, this, [this](int index, const QString& text) {
        if (!_is_valid_index(index))
            return;
        Annotation& arrow = annotations[index];
        if (!text.isEmpty()) {
            arrow.text = text;
            arrow.font_size = text_size_for(arrow.width);
        } else {
            annotations.erase(annotations.begin() + index);
            _drag.removed(index);
            _history.drop_newest();
        }
        _changed();
    });
    _view.on_invalidate([this] { emit annotations_changed(); });
    _zoom_pause.setSingleShot(true);
    _zoom_pause.setInterval(ZOOM_PAUSE_MS);
    connect(&_zoom_pause, &QTimer::timeout, this, [this] {
        _view.settle();
        update();
    });
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    _apply_zoom_size();
    setMouseTracking(true);
    _update_cursor();
}

AnnotationCanvas::~AnnotationCanvas() = default;

void AnnotationCanvas::set_zoom(double factor) {
    _finalize_text();
    factor = std::clamp(factor, ZOOM_MIN, ZOOM_MAX);
    if (std::abs(factor - _zoom) < 0.001)
        return;
    _zoom = factor;
    _view.zoom_changed(_zoom);
    _zoom_pause.start();
    _apply_zoom_size();
    emit zoom_changed(_zoom);
    update();
}

void AnnotationCanvas::_apply_zoom_size() {
    setFixedSize(std::max(1, static_cast<int>(screenshot.width() * _zoom)),
                 std::max(1, static_cast<int>(screenshot.height() * _zoom)));
}

void AnnotationCanvas::_update_cursor() {
    setCursor(is_text_kind(current_tool) ? Qt::IBeamCursor : Qt::CrossCursor);
}

Annotation* AnnotationCanvas::_selected() {
    const int index = _drag.selected();
    return _is_valid_index(index) ? &annotations[index] : nullptr;
}

void AnnotationCanvas::select(int index) {
    _drag.select(index);
    _repaint_changes();
}

void AnnotationCanvas::select_last() {
    if (!annotations.empty())
        select(static_cast<int>(annotations.size()) - 1);
}

// A drag cut short must not leave its annotation out of the backing image: the release
// that would put it back no longer sees a drag.
void AnnotationCanvas::_deselect() {
    if (_drag.clear())
        _view.invalidate();
    _repaint_changes();
}

void AnnotationCanvas::set_color(const QColor& color) {
    current_color = color;
    // The text being typed takes it.
    if (has_active_text())
        update();
    Annotation* ann = _selected();
    if (!ann || ann->color == color)
        return;
    _save_undo();
    ann->color = color;
    _changed();
}

void AnnotationCanvas::set_width(int width) {
    const int previous = current_width;
    current_width = width;
    _text.set_width(width, _zoom);
    Annotation* ann = _selected();
    if (!ann || width == previous)
        return;
    _save_undo();
    ann->width = width;
    if (is_text_kind(ann->tool) || ann->tool == Kind::arrowtext)
        ann->font_size = text_size_for(width);
    _changed();
}

void AnnotationCanvas::_save_undo() {
    _history.record({annotations, _next_number});
}

void AnnotationCanvas::_changed() {
    _view.invalidate();
    _repaint_changes();
}

// What changed in the backing image, and the selection as last shown and as it is now.
void AnnotationCanvas::_repaint_changes() {
    QRegion region = _selection_shown;
    if (const Annotation* selected = _selected())
        region += _on_widget(*selected);
    for (const QRect& changed : _view.changed_area(_scene()))
        region += _on_widget(changed);
    update(region);
}

void AnnotationCanvas::_restore(std::optional<Snapshot> snapshot) {
    if (!snapshot)
        return;
    annotations = std::move(snapshot->annotations);
    _next_number = snapshot->next_number;
    _changed();
}

int AnnotationCanvas::add_annotation(Annotation ann) {
    _save_undo();
    annotations.push_back(std::move(ann));
    _view.invalidate();
    emit annotation_added();
    return static_cast<int>(annotations.size()) - 1;
}

void AnnotationCanvas::add_annotations(std::vector<Annotation> batch) {
    if (batch.empty())
        return;
    _save_undo();
    for (Annotation& ann : batch)
        annotations.push_back(std::move(ann));
    _view.invalidate();
    emit annotation_added();
}

void AnnotationCanvas::restore_annotations(std::vector<Annotation> kept, int next_number) {
    _deselect();
    _restore(Snapshot{std::move(kept), next_number});
}

void AnnotationCanvas::undo() {
    _finalize_text();
    _deselect();
    _restore(_history.undo({annotations, _next_number}));
}

// Redo leaves an open text entry alone.
void AnnotationCanvas::redo() {
    _deselect();
    _restore(_history.redo({annotations, _next_number}));
}

void AnnotationCanvas::set_tool(const QString& tool) {
    _finalize_text();
    current_tool = tool;
    _update_cursor();
}

// A label being typed for the arrow that goes away is dropped, so that its text cannot land
// on another annotation once the list has shifted. Markers are never renumbered.
void AnnotationCanvas::delete_selected() {
    if (_text.label_index() >= 0 && _text.label_index() == _drag.selected())
        _text.abandon_label();
    else
        _finalize_text();
    const int index = _drag.selected();
    if (!_is_valid_index(index))
        return;
    _save_undo();
    const bool marker = annotations[index].tool == Kind::number;
    annotations.erase(annotations.begin() + index);
    if (marker) {
        int highest = 0;
        for (const Annotation& ann : annotations)
            if (ann.tool == Kind::number)
                highest = std::max(highest, ann.number);
        _next_number = highest + 1;
    }
    _view.invalidate();
    _deselect();
}

void AnnotationCanvas::nudge_selected(int dx, int dy) {
    _finalize_text();
    Annotation* ann = _selected();
    if (!ann)
        return;
    _save_undo();
    for (QPointF& point : ann->points)
        point += QPointF(dx, dy);
    _changed();
}

// The copy lands 15 pixels down and right; a marker copy takes the next number.
void AnnotationCanvas::duplicate_selected() {
    _finalize_text();
    const Annotation* ann = _selected();
    if (!ann)
        return;
    Annotation copy = *ann;
    for (QPointF& point : copy.points)
        point += QPointF(15, 15);
    const bool marker = copy.tool == Kind::number;
    if (marker)
        copy.number = _next_number;
    const int index = add_annotation(std::move(copy));
    if (marker)
        ++_next_number;
    select(index);
}

} // namespace glimbrel::editor

namespace glimbrel::editor {

void AnnotationCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    run_logged(canvas_log(), "mousePressEvent error", [&] { _press(event->position() / _zoom); });
}

void AnnotationCanvas::mouseMoveEvent(QMouseEvent* event) {
    run_logged(canvas_log(), "mouseMoveEvent error", [&] {
        const QPointF pos = event->position() / _zoom;
        if (_drag.active()) {
            Annotation* ann = _selected();
            if (_drag.leaves_threshold(pos, _zoom))
                _save_undo();
            if (!ann || _drag.mode() == SelectionDrag::Mode::pending)
                return;
            const QRect before = _on_widget(*ann);
            if (_drag.mode() == SelectionDrag::Mode::move) {
                _drag.move(*ann, pos, event->modifiers());
                setCursor(Qt::SizeAllCursor);
            } else {
                _drag.resize(*ann, pos);
            }
            // Only where it was and where it is now, selection frame and handles included.
            update(QRegion(before).united(_on_widget(*ann)));
        } else if (drawing && current_ann) {
            // The modifiers are read afresh at every move.
            const QPointF anchor = _draw_anchor.value_or(
                current_ann->points.isEmpty() ? pos : current_ann->points.first());
            if (const auto piece =
                    shape_dragged_out(*current_ann, anchor, pos, event->modifiers(), _zoom))
                update(*piece);
            else
                update();
        } else {
            _update_hover_cursor(pos);
        }
    });
}

void AnnotationCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    run_logged(canvas_log(), "mouseReleaseEvent error", [&] {
        if (_drag.active()) {
            // A press that never passed the threshold has selected without an undo step.
            _drag.finish();
            _changed();
            _update_hover_cursor(event->position() / _zoom);
        } else if (drawing && current_ann) {
            _commit_drawn();
        }
    });
}

// A text is opened for editing at once; anything else is handled as a press.
void AnnotationCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    run_logged(canvas_log(), "mouseDoubleClickEvent error", [&] {
        const QPointF pos = event->position() / _zoom;
        _finalize_text();
        if (const int hit = topmost_at(annotations, pos, _zoom);
            hit >= 0 && is_text_kind(annotations[hit].tool)) {
            _edit_text_annotation(hit, pos);
            return;
        }
        _press(pos);
    });
}

// A press on an annotation picks it up whatever the tool; only the crop tool never does.
// A press while typing only ends the entry: another one opened there would be invisible
// and take the keys meant for the canvas.
void AnnotationCanvas::_press(QPointF pos) {
    if (_finalize_text())
        return;
    const Kind tool = kind_from_name(current_tool);
    if (tool == Kind::crop) {
        _deselect();
        drawing = true;
        current_ann = Annotation(tool, current_color, current_width, {pos, pos});
        _draw_anchor = pos;
        // Its preview dims everything around it.
        update();
        return;
    }
    if (const Annotation* selected = _selected()) {
        if (const auto handle = handle_at(*selected, pos, HANDLE_HIT_RADIUS / _zoom)) {
            // The undo step is recorded at the press, whether or not the pointer then moves.
            _save_undo();
            _drag.begin_handle(*selected, *handle, pos);
            _changed();
            return;
        }
    }
    if (const int hit = topmost_at(annotations, pos, _zoom); hit >= 0) {
        if (hit == _drag.selected() && is_text_kind(annotations[hit].tool)) {
            _edit_text_annotation(hit, pos);
            return;
        }
        // From the press on, the picked annotation is left out of the backing image and
        // drawn live on top, so the image stays valid for the whole drag.
        _drag.begin_move(hit, annotations[hit], pos);
        _changed();
        return;
    }
    _deselect();
    if (is_text_kind(tool)) {
        _text.open(pos, tool == Kind::textbold, current_width, _zoom);
        return;
    }
    if (tool == Kind::number) {
        // Markers are placed on press.
        Annotation marker(tool, current_color, current_width, {pos});
        marker.number = _next_number;
        const int index = add_annotation(std::move(marker));
        ++_next_number;
        select(index);
        return;
    }
    drawing = true;
    current_ann = Annotation(tool, current_color, current_width, {pos, pos});
    _draw_anchor = pos;
    update(_on_widget(*current_ann));
}

// Shapes of 3 pixels or less are slips of the hand; a pen click without motion is a dot.
// A crop is applied instead of stored.
void AnnotationCanvas::_commit_drawn() {
    drawing = false;
    Annotation ann = std::move(*current_ann);
    current_ann.reset();
    _draw_anchor.reset();
    // Where it was shown while drawn; it is stored there or goes away.
    update(_on_widget(ann));
    if (ann.points.size() < 2)
        return;
    if (ann.tool == Kind::crop) {
        update();
        _apply_crop(ann);
        return;
    }
    if (QLineF(ann.points.first(), ann.points.last()).length() > 3 ||
        ann.family() == Family::path) {
        const int index = add_annotation(std::move(ann));
        select(index);
        const Annotation& added = annotations[index];
        if (added.tool == Kind::arrowtext && added.points.size() >= 2)
            _text.open_label(index, added, _zoom);
    }
}

// The crop is cut to the screenshot, so a drag past its edge never adds empty borders. The
// signal comes last: its receiver replaces this canvas.
void AnnotationCanvas::_apply_crop(const Annotation& crop) {
    const QRect rect = QRectF(crop.points.first(), crop.points.last())
                           .normalized()
                           .toRect()
                           .intersected(screenshot.rect());
    if (rect.width() <= 10 || rect.height() <= 10)
        return;
    const QImage rendered = _view.render(_scene());
    if (rendered.isNull())
        return;
    emit crop_applied(QPixmap::fromImage(rendered).copy(rect));
}

void AnnotationCanvas::_update_hover_cursor(QPointF pos) {
    if (const Annotation* selected = _selected()) {
        if (const auto handle = handle_at(*selected, pos, HANDLE_HIT_RADIUS / _zoom)) {
            if (*handle == QLatin1String("text_resize") || *handle == QLatin1String("tl") ||
                *handle == QLatin1String("br"))
                setCursor(Qt::SizeFDiagCursor);
            else if (*handle == QLatin1String("tr") || *handle == QLatin1String("bl"))
                setCursor(Qt::SizeBDiagCursor);
            else
                setCursor(Qt::SizeAllCursor);
            return;
        }
    }
    if (topmost_at(annotations, pos, _zoom) >= 0)
        setCursor(Qt::SizeAllCursor);
    else
        _update_cursor();
}

} // namespace glimbrel::editor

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
    if (!_text.open(corner, ann.tool == Kind::textbold, ann.width, _zoom)) {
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

bool AnnotationCanvas::_finalize_text() {
    if (!_text.finish(_zoom))
        return false;
    if (const auto kept = _text.take_kept_style()) {
        current_color = kept->color;
        current_width = kept->width;
    }
    // The text leaves the live layer, and what it committed shows in the backing image.
    update(_typed_shown);
    _repaint_changes();
    return true;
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

namespace glimbrel::editor {

QRect AnnotationCanvas::_on_widget(const Annotation& ann) const {
    const int handles = HANDLE_RADIUS + 3;
    return _on_widget(painted_rect(ann)).adjusted(-handles, -handles, handles, handles);
}

// Two pixels more all round: a scaled pixel takes its neighbours' colour too.
QRect AnnotationCanvas::_on_widget(const QRectF& image_area) const {
    return QRectF(image_area.topLeft() * _zoom, image_area.bottomRight() * _zoom)
        .toAlignedRect()
        .adjusted(-2, -2, 2, 2);
}

// The entry's box holds the text and its caret; the drawn text's rim may reach past it.
QRect AnnotationCanvas::_typed_area() const {
    const std::optional<Annotation> typed = _typed();
    if (!typed)
        return {};
    QRect area = _text.widget()->geometry().adjusted(-8, -8, 8, 8);
    if (!painted_rect(*typed).isNull())
        area |= _on_widget(*typed);
    return area;
}

// Where the text was drawn and where it is now.
void AnnotationCanvas::_repaint_typed() {
    update(QRegion(_typed_shown) + _typed_area());
}

SceneState AnnotationCanvas::_scene() const {
    return {screenshot, annotations, _zoom, _drag.excluded(), _drag.selected(), current_ann};
}

Annotation AnnotationCanvas::_typed_text(const QString& text, QPointF corner, bool bold) const {
    const int size = text_size_for(current_width);
    return Annotation(bold ? Kind::textbold : Kind::text, current_color, current_width,
                      {typed_baseline(corner, size, bold)}, text, size);
}

// What the open entry holds, as it will be drawn once committed: a text, or the label of
// its arrow.
std::optional<Annotation> AnnotationCanvas::_typed() const {
    const QPlainTextEdit* entry = _text.is_active() ? _text.widget() : nullptr;
    if (!entry)
        return std::nullopt;
    const QString text = entry->toPlainText();
    if (const int index = _text.label_index(); index >= 0) {
        if (!_is_valid_index(index))
            return std::nullopt;
        const Annotation& arrow = annotations[index];
        return Annotation(Kind::text, arrow.color, arrow.width, {arrow_label_anchor(arrow)}, text,
                          text_size_for(arrow.width));
    }
    const std::optional<QPointF> corner = _text.image_pos();
    if (!corner)
        return std::nullopt;
    return _typed_text(text, *corner, entry->font().bold());
}

void AnnotationCanvas::paintEvent(QPaintEvent* event) {
    run_logged(canvas_log(), "paintEvent error", [&] {
        QPainter painter(this);
        painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        _view.paint(painter, event->rect(), size(), _scene());
        const Annotation* selected = _selected();
        _selection_shown = selected ? _on_widget(*selected) : QRect();
        _typed_shown = _typed_area();
        if (const std::optional<Annotation> typed = _typed()) {
            painter.resetTransform();
            painter.setClipRect(event->rect());
            painter.scale(_zoom, _zoom);
            // Drawn the way the backing image will hold it: at native size, then scaled.
            const QTextCursor cursor = _text.widget()->textCursor();
            paint_text_selection(painter, *typed, cursor);
            _typed_sprites.draw(painter, *typed, _scene().paint_scene(&_typed_sprites));
            _typed_sprites.sweep();
            paint_text_caret(painter, *typed, cursor, _zoom);
        }
    });
}

QImage AnnotationCanvas::render_image() {
    run_quietly([&] { _finalize_text(); });
    _deselect();
    return _view.render(_scene());
}

bool AnnotationCanvas::copy_to_clipboard() {
    run_logged(canvas_log(), "_finalize_text failed during copy", [&] { _finalize_text(); });
    run_quietly([&] { _deselect(); });
    QImage image;
    const bool rendered = run_logged(canvas_log(), "Failed to render canvas for clipboard", [&] {
        const QImage native = _view.render(_scene());
        if (native.isNull())
            return;
        image = native.convertToFormat(QImage::Format_RGB32);
        if (image.isNull())
            throw std::runtime_error("conversion to an opaque image failed");
    });
    if (!rendered)
        return false;
    if (image.isNull()) {
        canvas_log().warn("_render returned null pixmap");
        return false;
    }
    return copy_image_to_clipboard(image);
}

FileWrite AnnotationCanvas::save_to_file(const QString& path, const QString& format, int quality) {
    run_quietly([&] { _finalize_text(); });
    run_quietly([&] { _deselect(); });
    QImage image;
    run_quietly([&] { image = _view.render(_scene()); });
    return save_image_file(image, path, format, quality);
}

QByteArray AnnotationCanvas::render_to_bytes(const QString& format) {
    QByteArray bytes = encode_image(render_image(), format);
    if (bytes.isEmpty())
        canvas_log().warn("render_to_bytes: no {} image could be made", format.toStdString());
    return bytes;
}

} // namespace glimbrel::editor
