#include "editor/annotation_sprites.h"

#include "editor/annotation_geometry.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace glimbrel::editor {
namespace {

// Larger ones (a stroke across a whole 4K picture) would cost more memory than repainting.
constexpr qsizetype MAX_SPRITE_PIXELS = 2 * 1024 * 1024;

} // namespace

void SpriteCache::draw(QPainter& painter, const Annotation& ann, const PaintScene& scene) {
    const Sprite* sprite = ann.info().reads_scene ? nullptr : _find(ann);
    if (!sprite && !ann.info().reads_scene)
        sprite = _make(ann, scene);
    if (!sprite) {
        ann.info().paint(painter, ann, scene);
        return;
    }
    if (!sprite->pixels.isNull())
        painter.drawImage(sprite->origin, sprite->pixels);
}

void SpriteCache::sweep() {
    std::erase_if(_sprites, [](const Sprite& sprite) { return !sprite.used; });
    for (Sprite& sprite : _sprites)
        sprite.used = false;
}

const SpriteCache::Sprite* SpriteCache::_find(const Annotation& ann) {
    const auto found = std::find_if(_sprites.begin(), _sprites.end(),
                                    [&](const Sprite& s) { return s.key == ann; });
    if (found == _sprites.end())
        return nullptr;
    found->used = true;
    return &*found;
}

// Painted with the image's coordinates shifted by whole pixels, so every edge is
// antialiased exactly as it would be on the backing image itself.
const SpriteCache::Sprite* SpriteCache::_make(const Annotation& ann, const PaintScene& scene) {
    const QRect area = painted_rect(ann).toAlignedRect() & scene.screenshot.rect();
    if (area.isEmpty()) {
        _sprites.push_back({ann, {}, {}});
        return &_sprites.back();
    }
    if (qsizetype(area.width()) * area.height() > MAX_SPRITE_PIXELS)
        return nullptr;
    QImage pixels(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull())
        return nullptr;
    pixels.fill(Qt::transparent);
    QPainter painter;
    if (!painter.begin(&pixels))
        return nullptr;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-area.topLeft());
    ann.info().paint(painter, ann, scene);
    painter.end();
    _sprites.push_back({ann, area.topLeft(), std::move(pixels)});
    return &_sprites.back();
}

} // namespace glimbrel::editor
