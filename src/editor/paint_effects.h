// Painters that read the scene: the pixelating blur and the crop preview.
#pragma once

#include "editor/annotation_kinds.h"

#include <QImage>
#include <QPoint>

namespace glimbrel::editor {

void paint_blur(QPainter& painter, const Annotation& ann, const PaintScene& scene);
// The blur as opaque pixels of its rectangle, whose top-left corner goes to `origin`; null
// when it shows nothing.
QImage pixelated_area(const Annotation& ann, const PaintScene& scene, QPoint& origin);
void paint_crop_preview(QPainter& painter, const Annotation& ann, const PaintScene& scene);

} // namespace glimbrel::editor
