// Painters that read the scene: the pixelating blur and the crop preview.
#pragma once

#include "editor/annotation_kinds.h"

namespace glimbrel::editor {

void paint_blur(QPainter& painter, const Annotation& ann, const PaintScene& scene);
void paint_crop_preview(QPainter& painter, const Annotation& ann, const PaintScene& scene);

} // namespace glimbrel::editor
