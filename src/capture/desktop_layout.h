// The virtual desktop in device pixels. Qt keeps each screen's origin in native pixels
// but scales its size, so under a scale factor its logical screen geometries leave gaps
// between monitors; everything here is computed back in native pixels.
#pragma once

#include <QList>
#include <QRect>

class QScreen;

namespace glimbrel::capture {

struct DesktopLayout {
    QRect bounds;          // union of the monitors, device pixels
    QList<QRect> monitors; // device pixels, in the toolkit's screen order
};

QRect native_geometry(const QScreen& screen);
DesktopLayout desktop_layout();

} // namespace glimbrel::capture
