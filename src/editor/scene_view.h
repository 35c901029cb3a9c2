// What the canvas shows and exports: its backing image, the live layer on top of it (the
// annotation being dragged, the one being drawn, the selection's frame and handles) and the
// finished image at native size.
#pragma once

#include "editor/annotation_kinds.h"
#include "editor/annotation_sprites.h"
#include "editor/backing_cache.h"

#include <QRect>
#include <QRegion>

#include <functional>

#include <optional>
#include <vector>

namespace glimbrel::editor {

struct Annotation;

// The canvas as the view sees it.
struct SceneState {
    const QPixmap& screenshot;
    const std::vector<Annotation>& annotations;
    double zoom;
    // Left out of the backing image while it is dragged, drawn live instead; or -1.
    int excluded;
    int selected;
    // Being dragged out, not yet stored.
    const std::optional<Annotation>& drawn;

    PaintScene paint_scene(SpriteCache* sprites, const QImage* below = nullptr) const {
        return {screenshot, annotations, zoom, sprites, below};
    }
};

// Draws every annotation of `scene` in list order but the one at `skip`, from `sprites`,
// logging failures.
void draw_annotations(QPainter& painter, const SceneState& scene, int skip, SpriteCache& sprites);
// The dashed frame and the handles of a selected annotation, of the same screen size at
// every zoom.
void draw_selection(QPainter& painter, const Annotation& ann, double zoom);

class SceneView {
  public:
    // After any change to the stored annotations.
    void invalidate() {
        _cache.mark_changed();
        if (_on_invalidate)
            _on_invalidate();
    }
    // What the next paint changes of the backing image, in image pixels.
    QRegion changed_area(const SceneState& scene) const;
    // Called at every invalidate: whoever keeps the annotations learns of each change.
    void on_invalidate(std::function<void()> notify) { _on_invalidate = std::move(notify); }
    // A zoom step is shown with the nearest pixels at once; `settle` turns smooth scaling
    // back on once zooming pauses.
    void zoom_changed(double zoom) {
        _cache.zoom_changed(zoom);
        _settled = false;
    }
    void settle() { _settled = true; }
    const BackingCache& backing() const { return _cache; }

    // Paints the `exposed` part of a widget of `size` that shows `scene`.
    void paint(QPainter& painter, const QRect& exposed, QSize size, const SceneState& scene);
    // The finished image at native size: every annotation, no selection, nothing being
    // drawn. Shares the backing image unless an annotation is left out of it. Null for an
    // empty screenshot.
    QImage render(const SceneState& scene);

  private:
    const QImage& _ensure(const SceneState& scene);
    void _draw(QPainter& painter, const Annotation& ann, const SceneState& scene,
               const QImage* below = nullptr);
    const QImage* _below_dragged(const SceneState& scene);

    BackingCache _cache;
    bool _settled = true;
    std::function<void()> _on_invalidate;
    SpriteCache _sprites;
    // The annotations the backing image holds, in order, and for each one that reads the
    // scene its pixels, kept while what lies below it stays the same.
    std::vector<Annotation> _painted;
    struct Kept {
        QImage pixels;
        QPoint origin;
    };
    std::vector<Kept> _kept;
    // What lies below a dragged blur, and the annotations it was composed of.
    QImage _below;
    std::vector<Annotation> _below_of;
};

} // namespace glimbrel::editor
