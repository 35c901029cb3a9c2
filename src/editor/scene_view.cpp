/*
 * Keeps a backing image of the screenshot with the stored annotations painted in, and draws the
 * changing layers over it in each `paint`. `_ensure` compares the list last painted, `_painted`,
 * with the present one, so that only the differing area is invalidated and costly pixels in
 * `_kept` are carried over. `paint` and `render` both go through it, and both can do without the
 * backing image by painting the annotations afresh. `invalidate` has to follow each change of the
 * stored annotations, since `_ensure` makes its comparison only when the cache is no longer
 * current.
 */
#include "editor/scene_view.h"

#include "editor/annotation_geometry.h"
#include "editor/backing_changes.h"
#include "editor/guard.h"
#include "widgets/frame_threads.h"

#include <QPainter>

#include <algorithm>

namespace glimbrel::editor {
namespace {

// Turns down both -1, which stands for none, and an index left over from a longer list.
bool is_index_of(int index, const std::vector<Annotation>& annotations) {
    return index >= 0 && index < static_cast<int>(annotations.size());
}

// The stored annotations, but the one left out while it is dragged.
std::vector<Annotation> held_by_backing(const SceneState& scene) {
    // With `excluded` at -1 nothing is left out. With 1 of three annotations excluded, the result
    // holds 0 and 2, so its indices, which `_painted` and `_kept` share, are not those of the
    // scene.
    std::vector<Annotation> held;
    held.reserve(scene.annotations.size());
    for (int i = 0; i < static_cast<int>(scene.annotations.size()); ++i)
        if (i != scene.excluded)
            held.push_back(scene.annotations[i]);
    return held;
}

} // namespace

void draw_annotations(QPainter& painter, const SceneState& scene, int skip, SpriteCache& sprites) {
    const PaintScene paint_scene = scene.paint_scene(&sprites);
    for (int i = 0; i < static_cast<int>(scene.annotations.size()); ++i) {
        if (i == skip)
            continue;
        const Annotation& ann = scene.annotations[i];
        // Guarded one by one, so that a failure in one annotation does not keep the later ones
        // from being drawn.
        run_logged(canvas_log(), "Draw error for " + kind_name(ann.tool).toStdString(),
                   [&] { sprites.draw(painter, ann, paint_scene); });
    }
}

void draw_selection(QPainter& painter, const Annotation& ann, double zoom) {
    const QRectF frame = bounding_rect(ann);
    if (!frame.isNull()) {
        // The painter is already scaled by `zoom`, so sizes are divided by it: at zoom 0.5 the pen
        // is 3 units wide and comes out as 1.5 screen pixels. An annotation with a null frame
        // still gets its handles.
        painter.setPen(QPen(QColor(0, 120, 212, 140), 1.5 / zoom, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
    }
    const double radius = HANDLE_RADIUS / zoom;
    painter.setPen(QPen(QColor(0, 120, 212), 2.0 / zoom));
    painter.setBrush(Qt::white);
    for (const Handle& handle : handles_of(ann))
        painter.drawEllipse(handle.pos, radius, radius);
}

QRegion SceneView::changed_area(const SceneState& scene) const {
    const QRect bounds = scene.screenshot.rect();
    if (_cache.image().isNull())
        return bounds;
    // The same comparison that `_ensure` makes, but without updating `_painted`, so the next paint
    // still finds the difference.
    return backing_changes(_painted, held_by_backing(scene), bounds).area;
}

const QImage& SceneView::_ensure(const SceneState& scene) {
    if (scene.excluded < 0) {
        // No drag: nothing to keep for one.
        _below = QImage();
        _below_of.clear();
    }
    if (!_cache.is_current()) {
        std::vector<Annotation> held = held_by_backing(scene);
        BackingChanges changes = backing_changes(_painted, held, scene.screenshot.rect());
        std::vector<Kept> kept(held.size());
        // `changes.kept[i]` is the place in the old list whose pixels still hold for the new entry
        // `i`, or negative for none: a 2 at `i` = 1 moves the old third entry's pixels to the
        // second place.
        for (std::size_t i = 0; i < held.size(); ++i)
            if (changes.kept[i] >= 0)
                kept[i] = std::move(_kept[changes.kept[i]]);
        // The comparison needs the old lists, and the callback below paints from the new ones by a
        // shared index, so both are replaced together, between the two.
        _kept = std::move(kept);
        _painted = std::move(held);
        _cache.invalidate(changes.area);
    }
    return _cache.ensure(
        scene.screenshot, _painted.empty(), [&](QPainter& painter, const QImage& target) {
            const PaintScene paint_scene = scene.paint_scene(&_sprites, &target);
            // List order matters: `target` is also the `below` of the paint scene, so an
            // annotation that reads the scene sees just those painted before it.
            for (std::size_t i = 0; i < _painted.size(); ++i) {
                const Annotation& ann = _painted[i];
                run_logged(canvas_log(), "Draw error for " + kind_name(ann.tool).toStdString(),
                           [&] {
                               const ScenePixels scene_pixels = ann.info().scene_pixels;
                               if (!scene_pixels) {
                                   _sprites.draw(painter, ann, paint_scene);
                                   return;
                               }
                               // Made while what lies below it is painted in `target`.
                               Kept& kept = _kept[i];
                               // Pixels carried over from the last painting are used as they are.
                               // A null result draws nothing and is asked for again at the next
                               // painting.
                               if (kept.pixels.isNull())
                                   kept.pixels = scene_pixels(ann, paint_scene, kept.origin);
                               if (!kept.pixels.isNull())
                                   painter.drawImage(kept.origin, kept.pixels);
                           });
            }
            _sprites.sweep();
        });
}

// Live layers are painted afresh at the view's zoom; a blur among them takes what lies
// below from `below` or else from the sprites.
void SceneView::_draw(QPainter& painter, const Annotation& ann, const SceneState& scene,
                      const QImage* below) {
    ann.info().paint(painter, ann, scene.paint_scene(&_sprites, below));
}

// A dragged annotation that reads the scene (a blur) finds what lies below it composed once
// per drag, so that a frame reads it instead of painting all of it again.
const QImage* SceneView::_below_dragged(const SceneState& scene) {
    if (!is_index_of(scene.excluded, scene.annotations) ||
        !scene.annotations[scene.excluded].info().reads_scene)
        return nullptr;
    const auto begin = scene.annotations.begin();
    const auto end = begin + scene.excluded;
    // With `excluded` at 3, the image holds entries 0 to 2 over the screenshot. It serves each
    // frame of the drag until one of those entries, or their number, changes.
    if (!_below.isNull() && std::equal(_below_of.begin(), _below_of.end(), begin, end))
        return &_below;
    // The old image goes first: if composing fails, `_below` stays null and the next frame tries
    // again, instead of matching the new list to old pixels.
    _below = QImage();
    _below_of.assign(begin, end);
    QImage image = opaque_copy(scene.screenshot);
    QPainter painter;
    if (image.isNull() || !painter.begin(&image))
        return nullptr;
    painter.setRenderHint(QPainter::Antialiasing);
    const PaintScene paint_scene = scene.paint_scene(&_sprites);
    for (auto it = begin; it != end; ++it)
        run_quietly([&] { _sprites.draw(painter, *it, paint_scene); });
    // The painter has to let go of the image before it is moved.
    painter.end();
    _below = std::move(image);
    return &_below;
}

void SceneView::paint(QPainter& painter, const QRect& exposed, QSize size,
                      const SceneState& scene) {
    const double zoom = scene.zoom;
    // The backing image and its scaled copy are one-off work, done with the whole pool.
    const QImage& backing = _ensure(scene);
    // Only a settled, reduced view uses the copy scaled to the widget's size. While zooming, or at
    // zoom 1 and above, the backing image is drawn through the painter's scale instead.
    const bool from_view = !backing.isNull() && zoom < 1.0 && _settled;
    const QImage& view = from_view ? _cache.view(size) : backing;
    const widgets::FrameThreads frame;
    // Clipped, so that painters can leave out what lies outside a small repaint.
    painter.setClipRect(exposed);
    if (from_view) {
        // The view is in widget pixels, like `exposed`, so it is drawn before the scale is set;
        // the layers that follow are in image pixels and need it.
        painter.drawImage(exposed, view, exposed);
        painter.scale(zoom, zoom);
    } else if (!backing.isNull()) {
        // Smooth scaling of a whole 4K view takes longer than a frame.
        const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth && _settled);
        painter.scale(zoom, zoom);
        painter.drawImage(QPointF(0, 0), backing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    } else {
        painter.scale(zoom, zoom);
        run_quietly([&] {
            painter.drawPixmap(0, 0, scene.screenshot);
            for (const Annotation& ann : scene.annotations)
                run_quietly([&] { _draw(painter, ann, scene); });
        });
    }
    // The dragged annotation lies above the other stored ones for as long as the drag lasts,
    // whatever its place in the list. The selection comes last, so that its handles stay visible.
    if (is_index_of(scene.excluded, scene.annotations))
        run_quietly([&] {
            _draw(painter, scene.annotations[scene.excluded], scene, _below_dragged(scene));
        });
    if (scene.drawn)
        run_quietly([&] { _draw(painter, *scene.drawn, scene); });
    if (is_index_of(scene.selected, scene.annotations))
        run_quietly([&] { draw_selection(painter, scene.annotations[scene.selected], zoom); });
}

QImage SceneView::render(const SceneState& scene) {
    if (scene.screenshot.size().isEmpty())
        return {};
    if (!is_index_of(scene.excluded, scene.annotations)) {
        // The backing image lacks an excluded annotation, so it is shared only when none is left
        // out. If it could not be brought up to date, the image is composed below.
        _ensure(scene);
        if (_cache.is_current())
            return _cache.image();
    }
    QImage image(scene.screenshot.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // A new image has undefined contents, and RGB32 has no alpha: transparent parts of the
    // screenshot come out black.
    image.fill(Qt::black);
    QPainter painter;
    if (!painter.begin(&image))
        return {};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, scene.screenshot);
    // A skip of -1 matches no index, so an annotation being dragged is included, at its own place
    // in the list.
    draw_annotations(painter, scene, -1, _sprites);
    return image;
}

} // namespace glimbrel::editor
