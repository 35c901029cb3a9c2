// Each stored annotation painted once onto a transparent image of the area it paints, so a
// rebuild of the backing image after a change paints only what changed and copies the rest,
// and a blur takes what lies below it from copies too. Sprites are found by value: an
// annotation that changed in any way (colour, size, place, text) is painted anew.
#pragma once

#include "editor/annotation.h"

#include <QImage>
#include <QPoint>

#include <vector>

class QPainter;

namespace glimbrel::editor {

struct PaintScene;

class SpriteCache {
  public:
    // Paints `ann` in image coordinates, from its sprite where it has one. Kinds that read
    // the scene, and annotations too large to keep, are painted directly.
    void draw(QPainter& painter, const Annotation& ann, const PaintScene& scene);
    // Drops the sprites not drawn since the last sweep.
    void sweep();
    std::size_t size() const { return _sprites.size(); }

  private:
    struct Sprite {
        Annotation key;
        QPoint origin;
        QImage pixels; // null when `key` paints nothing
        bool used = true;
    };
    const Sprite* _find(const Annotation& ann);
    const Sprite* _make(const Annotation& ann, const PaintScene& scene);

    std::vector<Sprite> _sprites;
};

} // namespace glimbrel::editor
