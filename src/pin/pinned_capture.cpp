#include "pin/pinned_capture.h"

#include "editor/image_encoder.h"
#include "recent/capture_store.h"

#include <QDateTime>

namespace glimbrel::pin {

PinnedCapture::PinnedCapture(const QImage& picture, const QString& window_title) {
    _record.id = recent::new_capture_id();
    _record.created = _record.updated = QDateTime::currentMSecsSinceEpoch();
    _record.size = picture.size();
    _record.window_title = window_title;
    recent::keep(
        _record, [picture] { return editor::encode_png(picture); }, picture);
}

void PinnedCapture::saved(const QString& path) {
    _record.saved_path = path;
    _record.saved = QDateTime::currentMSecsSinceEpoch();
    recent::keep(_record);
}

void PinnedCapture::close() {
    if (closed())
        return;
    _record.closed = QDateTime::currentMSecsSinceEpoch();
    recent::keep(_record);
}

} // namespace glimbrel::pin
