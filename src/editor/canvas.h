// The widget that shows one screenshot with its annotations. Geometry lives in image pixels;
// the zoom only scales the display and every export is at the screenshot's native size.
//
// The canvas routes pointer and key work to the parts it owns, each with its own header:
// the selection and its drag (selection_drag.h), the inline text entry (text_entry.h),
// undo history (history.h) and the view with its backing image (scene_view.h). Painting,
// geometry and the rules of dragging out are free functions over the kind table
// (annotation_kinds.h).
#pragma once

#include "editor/annotation_geometry.h"
#include "editor/history.h"
#include "editor/image_export.h"
#include "editor/scene_view.h"
#include "editor/selection_drag.h"
#include "editor/text_entry.h"

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class QMouseEvent;
class QPainter;
class QPlainTextEdit;

namespace glimbrel::editor {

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
    // Records an undo step, appends `ann`, invalidates the backing image and announces it.
    // Returns its index.
    int add_annotation(Annotation ann);
    // All of `batch` as one undo step; nothing happens for an empty batch.
    void add_annotations(std::vector<Annotation> batch);

    // Exports of the finished image (no selection frame, nothing being dragged out), all
    // composited over black. `copy_to_clipboard` and `save_to_file` report success, the
    // latter also why it failed.
    bool copy_to_clipboard();
    FileWrite save_to_file(const QString& path, const QString& format = QStringLiteral("PNG"),
                           int quality = -1);
    QByteArray render_to_bytes(const QString& format = QStringLiteral("PNG"));

    // The finished image at native size, as the exports see it: commits any open text entry
    // and clears the selection. Null when the screenshot is empty.
    QImage render_image();

    // Commits the open inline text entry, if there is one, as leaving it would (an empty one
    // leaves nothing); whether one was open.
    bool commit_text() { return _finalize_text(); }
    // True while an inline text entry is open and visible.
    bool has_active_text() const;
    // The open inline text entry, or null.
    QPlainTextEdit* text_entry() const;

    // Index of the selected annotation in `annotations`, or -1.
    int selected_index() const { return _drag.selected(); }
    void select(int index);
    // Selects the topmost annotation, if there is any.
    void select_last();
    void clear_selection() { _deselect(); }
    // The number the next step marker gets.
    int next_number() const { return _next_number; }
    // Puts kept annotations in place, as the starting point of the history (no undo step).
    void restore_annotations(std::vector<Annotation> kept, int next_number);

    // The parts, for a look at their state.
    const History& history() const { return _history; }
    const SelectionDrag& drag() const { return _drag; }
    const TextEntry& text() const { return _text; }
    const SceneView& view() const { return _view; }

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
    // The stored annotations changed (also as a drag begins and ends).
    void annotations_changed();
    void crop_applied(const QPixmap& image);
    void zoom_changed(double factor);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // A press in image coordinates; a double-click outside a text is one too.
    void _press(QPointF pos);
    void _commit_drawn();
    void _apply_crop(const Annotation& crop);
    void _update_hover_cursor(QPointF pos);
    void _update_cursor();

    // Text entry: re-editing a stored text, and finishing whatever entry is open.
    void _edit_text_annotation(int index, QPointF click_pos);
    // Whether an entry was open and is now ended.
    bool _finalize_text();

    void _apply_zoom_size();
    void _deselect();
    bool _is_valid_index(int index) const {
        return index >= 0 && index < static_cast<int>(annotations.size());
    }
    Annotation* _selected();

    // The one place an undo step is recorded: before the operation changes anything.
    void _save_undo();
    void _restore(std::optional<Snapshot> snapshot);
    void _changed();
    void _repaint_changes();
    SceneState _scene() const;
    // The text an entry with its top-left corner at `corner` commits.
    Annotation _typed_text(const QString& text, QPointF corner, bool bold) const;
    std::optional<Annotation> _typed() const;
    QRect _typed_area() const;
    void _repaint_typed();
    // What painting `ann` may touch on the widget, its selection handles included.
    QRect _on_widget(const Annotation& ann) const;
    // An area of the image on the widget.
    QRect _on_widget(const QRectF& image_area) const;

    double _zoom = 1.0;
    int _next_number = 1;
    // Press position of the annotation being dragged out: the anchor of the modifier rules.
    std::optional<QPointF> _draw_anchor;
    History _history;
    SelectionDrag _drag;
    TextEntry _text;
    SceneView _view;
    // Runs out when zooming pauses; then the view is scaled smoothly again.
    QTimer _zoom_pause;
    // Where the last paint drew the selection's frame and handles.
    QRect _selection_shown;
    // Where the last paint drew the text being typed.
    QRect _typed_shown;
    // The text being typed, as the backing image will hold it.
    SpriteCache _typed_sprites;
};

} // namespace glimbrel::editor
