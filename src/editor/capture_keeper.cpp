#include "editor/capture_keeper.h"

#include "editor/canvas.h"
#include "editor/image_encoder.h"
#include "editor/kept_capture.h"
#include "recent/capture_store.h"

#include <QCoreApplication>
#include <QDateTime>

namespace glimbrel::editor {
namespace {

std::int64_t now_ms() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

CaptureKeeper::CaptureKeeper(const QString& window_title, QObject* parent) : QObject(parent) {
    _record.id = recent::new_capture_id();
    _record.window_title = window_title;
    _record.created = now_ms();
    _record.picture_version = 0;
}

CaptureKeeper::CaptureKeeper(recent::Capture record, QObject* parent)
    : QObject(parent), _record(std::move(record)) {
    _record.closed = 0;
}

void CaptureKeeper::watch(AnnotationCanvas* canvas, bool new_picture) {
    if (_canvas)
        disconnect(_canvas, nullptr, this, nullptr);
    if (_timer.timerId() < 0) {
        _timer.setSingleShot(true);
        _timer.setInterval(KEEP_DELAY_MS);
        connect(&_timer, &QTimer::timeout, this, &CaptureKeeper::keep_now);
        connect(qApp, &QCoreApplication::aboutToQuit, this, &CaptureKeeper::close);
    }
    _canvas = canvas;
    connect(canvas, &AnnotationCanvas::annotations_changed, this, &CaptureKeeper::_schedule);
    if (new_picture) {
        ++_record.picture_version;
        _record.size = canvas->screenshot.size();
        _picture_pending = true;
    }
    // At once: a capture is listed from the moment its editor shows.
    _changed = true;
    keep_now();
}

void CaptureKeeper::saved(const QString& path) {
    _record.saved_path = path;
    _record.saved = now_ms();
    _changed = true;
    _schedule();
}

void CaptureKeeper::uploaded(const QString& url) {
    _record.uploaded_url = url;
    _record.uploaded = now_ms();
    _changed = true;
    _schedule();
}

void CaptureKeeper::close() {
    if (_record.closed)
        return;
    // The text being typed is part of the work.
    if (_canvas)
        _canvas->commit_text();
    _record.closed = now_ms();
    _changed = true;
    keep_now();
}

// Not restarted by later changes: a long burst of edits still reaches the disk every moment.
void CaptureKeeper::_schedule() {
    if (!_timer.isActive() && !_record.closed)
        _timer.start();
}

void CaptureKeeper::keep_now() {
    _timer.stop();
    if (!_canvas)
        return;
    std::vector<recent::Mark> marks = to_marks(_canvas->annotations);
    const bool edited =
        _picture_pending || marks != _record.marks || _canvas->next_number() != _record.next_number;
    if (!edited && !_changed)
        return;
    // The time of the last edit: a save or an upload after it holds everything.
    if (edited)
        _record.updated = now_ms();
    _record.marks = std::move(marks);
    _record.next_number = _canvas->next_number();
    _changed = false;

    recent::PictureEncoder picture;
    if (_picture_pending) {
        picture = [image = _canvas->screenshot.toImage()] { return encode_png(image); };
        _picture_pending = false;
    }
    // The thumbnail comes from the image the canvas shows, built already; without annotations
    // that is the picture itself.
    const BackingCache& backing = _canvas->view().backing();
    QImage finished = backing.is_current() ? backing.image() : QImage();
    if (finished.isNull() && _canvas->annotations.empty())
        finished = _canvas->screenshot.toImage();
    recent::keep(_record, std::move(picture), std::move(finished));
}

} // namespace glimbrel::editor
