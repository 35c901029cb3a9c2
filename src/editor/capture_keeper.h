// Keeps an editor's capture in recent captures: its picture once (and again after a crop),
// then its annotations a short moment after each change, and at once when the editor closes
// or the program quits. The GUI thread only copies the annotations and hands over the
// pictures it already holds; encoding and writing happen on the store's writer thread.
#pragma once

#include "recent/capture_record.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace glimbrel::editor {

class AnnotationCanvas;

// After a change, the moment the state is written: well inside a second, so that a crash
// loses at most the last second of edits, and long enough to gather a burst of changes.
inline constexpr int KEEP_DELAY_MS = 250;

class CaptureKeeper : public QObject {
    Q_OBJECT

  public:
    // A new capture of the window titled `window_title` (empty for none). With `record`,
    // one kept before, written under its id again.
    explicit CaptureKeeper(const QString& window_title, QObject* parent = nullptr);
    CaptureKeeper(recent::Capture record, QObject* parent = nullptr);

    // Keeps what `canvas` holds from now on; with `new_picture` its picture is stored too.
    void watch(AnnotationCanvas* canvas, bool new_picture);
    void saved(const QString& path);
    void uploaded(const QString& url);
    // The editor closes (or the program quits): the state goes now, marked closed.
    void close();
    // Hands the state to the store now, as the moment after a change does; nothing when it
    // has not changed since.
    void keep_now();

    const recent::Capture& record() const { return _record; }

  private:
    void _schedule();

    recent::Capture _record;
    QPointer<AnnotationCanvas> _canvas;
    QTimer _timer;
    bool _picture_pending = false;
    // Something besides the annotations changed since the last write.
    bool _changed = true;
};

} // namespace glimbrel::editor
