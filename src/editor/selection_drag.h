// The selected annotation and what the pointer is doing with it: a press that may become a
// move, a move, or a resize by one of its handles. While a drag runs, the dragged annotation
// is left out of the backing image (`excluded`) and drawn live on top.
#pragma once

#include "editor/annotation.h"

#include <optional>

namespace glimbrel::editor {

class SelectionDrag {
  public:
    enum class Mode { none, pending, move, handle };

    int selected() const { return _selected; }
    void select(int index) { _selected = index; }
    Mode mode() const { return _mode; }
    bool active() const { return _mode != Mode::none; }
    // The annotation left out of the backing image, or -1.
    int excluded() const { return _excluded; }

    // Deselects and cuts any drag short; true when an annotation had been left out of the
    // backing image, which then needs rebuilding.
    bool clear();
    // Keeps the selection on the same annotation after the one at `index` left the list.
    void removed(int index);

    // A press on `ann` at `index`: selected, pending until the pointer leaves the threshold.
    void begin_move(int index, const Annotation& ann, QPointF pos);
    // A press on `handle` of the selected annotation `ann`.
    void begin_handle(const Annotation& ann, const QString& handle, QPointF pos);
    // Turns a pending press into a move once the pointer is more than DRAG_THRESHOLD screen
    // pixels away; true at that moment.
    bool leaves_threshold(QPointF pos, double zoom);
    // The selected annotation moved with the pointer; Shift keeps it on one axis.
    void move(Annotation& ann, QPointF pos, Qt::KeyboardModifiers modifiers) const;
    // The selected annotation reshaped by the handle being dragged.
    void resize(Annotation& ann, QPointF pos) const;
    // The drag is over; the selection stays.
    void finish();

  private:
    int _selected = -1;
    Mode _mode = Mode::none;
    int _excluded = -1;
    std::optional<QString> _handle;
    std::optional<QPointF> _start;
    QList<QPointF> _start_points;
    // The corner that stays put while a box is resized.
    std::optional<QPointF> _fixed_corner;
    std::optional<int> _start_font_size;
    std::optional<QRectF> _start_text_rect;
};

} // namespace glimbrel::editor
