// What a change of the annotations asks of the backing image: the pixels to paint again,
// and which kept pixels of blurs still show what lies below them. Annotations that stayed
// in place at the start and the end of the list are left alone; everything between them
// changed, and a blur that lies over any of it changed too.
#pragma once

#include "editor/annotation.h"

#include <QRect>
#include <QRegion>

#include <vector>

namespace glimbrel::editor {

struct BackingChanges {
    QRegion area;
    // For each annotation of `after`, its index in `before` where its kept pixels still
    // hold; -1 where they must be made again.
    std::vector<int> kept;
};

// What painting `ann` may touch, within `bounds`.
QRect painted_area(const Annotation& ann, const QRect& bounds);

BackingChanges backing_changes(const std::vector<Annotation>& before,
                               const std::vector<Annotation>& after, const QRect& bounds);

} // namespace glimbrel::editor
