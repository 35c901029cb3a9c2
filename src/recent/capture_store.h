// Recent captures: every capture an editor opens and the state it reaches, kept in the
// `captures` folder beside the settings so that nothing a user made is lost to a close, a
// quit or a crash. Writes go to one writer thread in the order they were asked for (the
// picture's encoding included), each file replaced atomically and readable by its owner
// only; after each write the oldest captures beyond the `recent_captures_limit` and
// `recent_captures_max_mb` settings are dropped. Captures held by an open editor or pin are
// never dropped. Writes still pending as the application object goes are finished before it
// is gone. Every function is for the GUI thread.
#pragma once

#include "recent/capture_record.h"

#include <QByteArray>
#include <QImage>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace glimbrel::recent {

// The captures folder, created owner-only when missing.
std::filesystem::path captures_dir();

// A capture with its picture, as the editor reopens it.
struct KeptCapture {
    Capture record;
    QImage picture;
};

// Makes the picture's PNG bytes; runs on the writer thread.
using PictureEncoder = std::function<QByteArray()>;

// Stores `record` soon, on the writer thread; a write not started yet for the same capture
// is replaced by this one. `picture`, when given, makes the file of record.picture_version
// (the previous picture's file goes once the record points past it); `finished`, the image
// with its annotations, when not null, becomes the thumbnail. A record with `closed` 0 is
// held by an editor until one with `closed` set arrives.
void keep(const Capture& record, PictureEncoder picture = {}, QImage finished = {});

// Keeps the capture `id` from the limits while it lives, whatever its record says: a pin
// shows its picture after the editor that held it has closed. Holds of one capture add up.
class CaptureHold {
  public:
    explicit CaptureHold(std::string id);
    ~CaptureHold();
    CaptureHold(const CaptureHold&) = delete;
    CaptureHold& operator=(const CaptureHold&) = delete;

  private:
    std::string _id;
};

// Newest change first, writes not yet done included. A capture no editor of this process
// holds counts as closed, also when the copy that held it ended without closing it.
std::vector<Capture> list_captures();
// The capture whose editor closed last; nothing when every kept capture is open.
std::optional<Capture> last_closed();
// The capture and its picture, once every write asked for it is done; nothing when it is
// gone or its picture does not load.
std::optional<KeptCapture> load_capture(const std::string& id);
// Forgets the capture and deletes its files (on the writer thread).
void remove_capture(const std::string& id);
// The record's thumbnail, or the picture's file when it has none yet.
std::filesystem::path thumbnail_path(const Capture& capture);

// `notify` is called once per run with the reason of the first write that failed, on the
// writer thread: it must only hand the text on. An empty function stops the calls.
void on_keep_failure(std::function<void(const std::string& reason)> notify);

// Blocks until every write asked for so far is done, at most `limit`; false when time ran out.
bool wait_for_writes(std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace glimbrel::recent
