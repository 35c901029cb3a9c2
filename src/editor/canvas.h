// The widget that shows one screenshot with its annotations. Geometry lives in image pixels;
// the zoom only scales the display and every export is at the screenshot's native size.
//
// The class is split by concern over several files:
//   canvas.cpp               construction, zoom, colour and width, selection
//   canvas_view.cpp          backing image, display copy, painting, selection decoration
//   canvas_history.cpp       undo and redo snapshots
//   canvas_export.cpp        rendering to a pixmap, bytes, a file or the clipboard
//   canvas_draw_shapes.cpp   arrows, lines, boxes, strokes and step markers
//   canvas_draw_text.cpp     outlined text and arrow labels
//   canvas_draw_effects.cpp  the pixelating blur and the crop preview
//   canvas_geometry.cpp      bounding boxes and handles used by picking and selection
//   canvas_hit_test.cpp      picking the annotation or handle under the pointer; hover shapes
//   canvas_constraints.cpp   Shift and Alt rules for shapes being dragged out
//   canvas_pointer.cpp       press, move, release and double-click: drawing new annotations
//   canvas_drag.cpp          moving the selected annotation and resizing it by its handles
//   canvas_edit.cpp          tool choice, delete, nudge and duplicate of the selection
//   canvas_text_open.cpp     opening a text entry: new text, arrow label, re-edit, paste
//   canvas_text_entry.cpp    the open inline text entry: its look, size and commit
#pragma once

#include "editor/annotation.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <optional>
#include <vector>

class QFont;
class QMouseEvent;
class QPainter;
class QPlainTextEdit;
class QTimer;

namespace glimbrel::editor {

// A resize handle of a selected annotation.
struct Handle {
    QString name;
    QPointF pos;
};

class AnnotationCanvas : public QWidget {
    Q_OBJECT

  public:
    explicit AnnotationCanvas(const QPixmap& screenshot, double zoom = 1.0,
                              QWidget* parent = nullptr);
    ~AnnotationCanvas() override;

    double zoom() const { return _zoom; }
    void set_zoom(double factor);

    // The toolbar's choices; they also apply to the selected annotation.
    void set_color(const QColor& color);
    void set_width(int width);

    void undo();
    void redo();

    // The kind that new annotations get; finalises any open text entry, keeps the selection.
    void set_tool(const QString& tool);
    // Edits of the selected annotation; nothing happens without a selection.
    void delete_selected();
    void nudge_selected(int dx, int dy);
    void duplicate_selected();
    // A "text" annotation from pasted text, centred on the screenshot.
    void paste_text_annotation(const QString& text);

    // Exports of the finished image (no selection frame, nothing being dragged out), all
    // composited over black. `copy_to_clipboard` and `save_to_file` report success.
    bool copy_to_clipboard();
    bool save_to_file(const QString& path, const QString& format = QStringLiteral("PNG"),
                      int quality = -1);
    QByteArray render_to_bytes(const QString& format = QStringLiteral("PNG"));

    // The finished image at native size, as the exports see it: commits any open text entry
    // and clears the selection. Null when the screenshot is empty.
    QImage render_image();

    // True while an inline text entry is open and visible.
    bool has_active_text() const;
    // The open inline text entry, or null.
    QPlainTextEdit* text_entry() const;

    // Index of the selected annotation in `annotations`, or -1.
    int selected_index() const { return _selected_idx; }
    // Selects the topmost annotation, if there is any.
    void select_last();
    void clear_selection() { _deselect(); }

    const QPixmap screenshot;
    // Back to front: later entries are drawn on top.
    std::vector<Annotation> annotations;

    QString current_tool = QStringLiteral("arrow");
    QColor current_color = DEFAULT_COLOR;
    int current_width = DEFAULT_WIDTH;
    bool drawing = false;
    // The annotation being dragged out; not yet in `annotations`.
    std::optional<Annotation> current_ann;

  signals:
    void annotation_added();
    void crop_applied(const QPixmap& image);
    void zoom_changed(double factor);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // The pointer algorithms in image coordinates.
    void _press(QPointF pos);
    void _move(QPointF pos, Qt::KeyboardModifiers modifiers);
    void _release(QPointF pos);
    void _double_click(QPointF pos);
    void _drag_out(QPointF pos, Qt::KeyboardModifiers modifiers);
    void _commit_drawn();
    void _apply_crop(const Annotation& crop);

    // Moving and handle resizing of the selected annotation.
    void _prepare_move(int index, QPointF pos);
    void _move_selected(QPointF pos, Qt::KeyboardModifiers modifiers);
    void _start_handle_drag(const QString& handle, QPointF pos);
    void _apply_handle_resize(QPointF pos);
    void _end_drag(QPointF pos);

    // Picking: the topmost annotation containing `pos`, or -1; the first handle of `ann`
    // within HANDLE_HIT_RADIUS screen pixels.
    int _hit_test(QPointF pos) const;
    bool _ann_contains(const Annotation& ann, QPointF pos) const;
    std::optional<QString> _handle_at(QPointF pos, const Annotation& ann) const;
    void _update_hover_cursor(QPointF pos);
    static double _point_to_segment_dist(QPointF p, QPointF a, QPointF b);
    static bool _point_near_rect_edge(QPointF p, const QRectF& rect, double tolerance);
    static bool _point_near_ellipse_edge(QPointF p, const QRectF& rect, double tolerance);

    // Modifier rules, anchored at the press position `a`, for the pointer at `q`.
    static QPointF _constrain_line(QPointF a, QPointF q);
    static QPointF _constrain_square(QPointF a, QPointF q);
    static QPointF _constrain_circle(QPointF a, QPointF q);
    static QPointF _constrain_straight(QPointF a, QPointF q);
    static QList<QPointF> _draw_from_center(QPointF a, QPointF q);

    // Painting routines: each paints one annotation in image coordinates and sets its own
    // pen and brush; the caller sets antialiasing and any zoom scaling.
    void _draw(QPainter& painter, const Annotation& ann) const;
    static void _draw_arrow(QPainter& painter, const Annotation& ann);
    static void _draw_arrow_text(QPainter& painter, const Annotation& ann);
    static void _draw_line(QPainter& painter, const Annotation& ann);
    static void _draw_rect(QPainter& painter, const Annotation& ann);
    static void _draw_ellipse(QPainter& painter, const Annotation& ann);
    static void _draw_pen(QPainter& painter, const Annotation& ann);
    static void _draw_marker(QPainter& painter, const Annotation& ann);
    static void _draw_text(QPainter& painter, const Annotation& ann);
    static void _draw_text_bold(QPainter& painter, const Annotation& ann);
    void _draw_blur(QPainter& painter, const Annotation& ann) const;
    void _draw_crop_preview(QPainter& painter, const Annotation& ann) const;
    static void _draw_number(QPainter& painter, const Annotation& ann);
    static void _render_text_with_outline(QPainter& painter, QPointF anchor, const QFont& font,
                                          const QString& text, const QColor& color);
    // Draws every annotation in list order but the one at `skip`, logging each failure.
    void _draw_annotations(QPainter& painter, int skip) const;

    // Geometry in image coordinates; a null rectangle when there is nothing to bound.
    static QRectF _text_bounding_rect(const Annotation& ann);
    static QRectF _arrowtext_label_rect(const Annotation& ann);
    static QRectF _polyline_bounds(const QList<QPointF>& points);
    static QRectF _ann_bounding_rect(const Annotation& ann);
    static std::vector<Handle> _get_handles(const Annotation& ann);

    QPointF _to_image(QPointF widget_point) const { return widget_point / _zoom; }
    QPointF _to_widget(QPointF image_point) const { return image_point * _zoom; }
    void _apply_zoom_size();
    void _update_cursor();
    void _select(int index);
    void _deselect();
    bool _is_valid_index(int index) const {
        return index >= 0 && index < static_cast<int>(annotations.size());
    }

    // Backing image: the screenshot with every stored annotation but the excluded one.
    void _invalidate_cache();
    void _ensure_cache();
    void _draw_selection(QPainter& painter, const Annotation& ann) const;

    // The finished image at native size; null when the screenshot is empty.
    QPixmap _render();
    QImage _render_image();

    struct Snapshot {
        std::vector<Annotation> annotations;
        int next_number;
    };
    Snapshot _snapshot() const;
    void _save_undo();
    // Records an undo step, appends `ann`, invalidates the backing image and announces it.
    // Returns its index.
    int _commit_annotation(Annotation ann);

    // Inline text entry.
    void _start_text(QPointF pos, bool bold);
    void _start_arrowtext_inline(const Annotation& ann, int index);
    void _edit_text_annotation(int index, QPointF click_pos);
    void _abandon_arrowtext_edit();
    // Hides and disposes of the entry, if any, and forgets it.
    void _close_text_edit();
    void _finalize_text();
    // The entry's look in `color`.
    static QString _text_style(const QColor& color);
    int _text_display_size(int width) const;
    void _auto_resize_text();
    void _do_auto_resize_text();

    std::deque<Snapshot> _undo_stack;
    std::deque<Snapshot> _redo_stack;
    double _zoom = 1.0;
    QImage _cache_img;
    bool _cache_dirty = true;
    int _paint_exclude_idx = -1;
    int _selected_idx = -1;
    int _next_number = 1;

    // Press position of the annotation being dragged out: the anchor of the modifier rules.
    std::optional<QPointF> _arrow_draw_click_pos;

    enum class DragMode { none, pending, move, handle };
    DragMode _drag_mode = DragMode::none;
    std::optional<QString> _active_handle;
    std::optional<QPointF> _drag_start;
    QList<QPointF> _drag_start_points;
    // The corner that stays put while a box is resized.
    std::optional<QPointF> _drag_fixed_corner;
    std::optional<int> _drag_start_font_size;
    std::optional<QRectF> _drag_start_text_rect;

    QPointer<QPlainTextEdit> _text_edit;
    std::optional<QPointF> _text_image_pos;
    int _active_arrowtext_idx = -1;
    std::optional<QColor> _pre_edit_color;
    std::optional<int> _pre_edit_width;
    QTimer* _text_resize_timer = nullptr;

  private:
    void _step(std::deque<Snapshot>& from, std::deque<Snapshot>& to);
    // Below zoom 1 the backing image is shown through a copy scaled to the widget's size,
    // rebuilt only when the backing image or the zoom changes.
    void _ensure_view_image();
    QImage _view_img;
    bool _view_dirty = true;
};

} // namespace glimbrel::editor
