/*
 * Keeps captures on disk through one background thread and reads them back for the GUI. Each
 * request becomes a Job; enqueue() folds it into the queue, and run_writer() carries the jobs out
 * in order and then prunes old captures. Queue, running job and holds sit in one Writer guarded by
 * its mutex, but the files are written without that lock. Readers therefore look at both sides:
 * list_captures() lays pending jobs over the records on disk, and load_capture() waits until no
 * job for its id is left.
 */
#include "recent/capture_store.h"

#include "core/atomic_file.h"
#include "core/file_read.h"
#include "core/json_limits.h"
#include "core/logging.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "core/worker_thread.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace glimbrel::recent {
namespace {

namespace fs = std::filesystem;

constexpr QSize THUMBNAIL_SIZE(240, 135);
constexpr const char* WRITER_NAME = "recent captures";

auto store_log() {
    return log::get("glimbrel.recent");
}

// A removal uses only record.id. For a write, an empty `picture` leaves the picture file on disk
// as it is, and a null `finished` does the same for the thumbnail.
struct Job {
    bool removal = false;
    Capture record;
    PictureEncoder picture;
    QImage finished;
};

// The one writer thread and what it has still to do. Never destroyed: the process ends
// without tearing down its static objects.
struct Writer {
    // Guards the members below. The writer thread alone may read `running` without it while
    // working, because no other thread changes that member.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<Job> queue;
    // The job the thread works on, taken out of the queue.
    std::optional<Job> running;
    // Captures an editor holds: never dropped by the limits.
    std::set<std::string> held;
    // Captures a pin holds, with how many holds each: never dropped either.
    std::map<std::string, int> pinned;
    // Called with `mutex` held, so it must not call anything here that locks it, such as keep():
    // the thread would block on itself.
    std::function<void(const std::string&)> notify_failure;
    bool failure_told = false;
    bool started = false;
    // The application object in place finishes the writes as it goes.
    bool finish_registered = false;

    bool busy_with(const std::string& id) const {
        return (running && running->record.id == id) ||
               std::any_of(queue.begin(), queue.end(),
                           [&](const Job& job) { return job.record.id == id; });
    }
};

Writer& writer() {
    static Writer* instance = new Writer();
    return *instance;
}

fs::path path_of(const std::string& file) {
    return captures_dir() / file;
}

std::string png_of(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Far above any record the editor writes, even with long pen strokes.
constexpr std::uintmax_t MAX_RECORD_BYTES = 64 << 20;

// A name ending in .json that is no regular file (a FIFO would block the reader) is skipped.
std::optional<Capture> read_record(const fs::path& path) {
    const core::FileRead read = core::read_regular_file(path, MAX_RECORD_BYTES);
    if (!read.bytes) {
        if (read.problem != core::FileRead::Problem::missing)
            store_log()->warn("Ignoring {}: {}", path.filename().string(), read.error);
        return std::nullopt;
    }
    const auto parsed = core::parse_json_bounded(*read.bytes);
    if (!parsed.value) {
        store_log()->warn("Ignoring {}: {}", path.filename().string(), parsed.error);
        return std::nullopt;
    }
    return capture_from_json(*parsed.value);
}

// A record counts only when its id matches its file name: a copy named `b.json` that still holds
// id `a` is skipped, so no id appears twice. A directory error ends the loop and returns what was
// found so far.
std::vector<Capture> records_on_disk() {
    std::vector<Capture> records;
    std::error_code error;
    for (fs::directory_iterator it(captures_dir(), error), end; !error && it != end;
         it.increment(error))
        if (it->path().extension() == ".json")
            if (auto record = read_record(it->path());
                record && record->record_file() == it->path().filename())
                records.push_back(std::move(*record));
    return records;
}

void remove_file(const fs::path& file) {
    std::error_code error;
    if (!fs::remove(file, error) && error)
        store_log()->warn("Could not remove {}: {}", file.filename().string(), error.message());
}

// The capture's picture files, all but `current`.
void remove_pictures(const std::string& id, const std::string& current = {}) {
    // Paths are gathered before anything is removed, because the standard leaves open whether a
    // running directory iterator notices removals. The dot after the id keeps `a` from matching
    // the files of `ab`.
    std::vector<fs::path> pictures;
    std::error_code error;
    for (fs::directory_iterator it(captures_dir(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(id + ".") && name.ends_with(".png") && name != id + ".thumb.png" &&
            name != current)
            pictures.push_back(it->path());
    }
    std::for_each(pictures.begin(), pictures.end(), remove_file);
}

// The record goes first, so that a capture deleted halfway is never listed.
void delete_files(const std::string& id) {
    remove_file(path_of(id + ".json"));
    remove_file(path_of(id + ".thumb.png"));
    remove_pictures(id);
}

std::uintmax_t bytes_of(const Capture& capture) {
    std::uintmax_t total = 0;
    for (const std::string& file :
         {capture.record_file(), capture.picture_file(), capture.thumbnail_file()}) {
        std::error_code error;
        const auto size = fs::file_size(path_of(file), error);
        if (!error)
            total += size;
    }
    return total;
}

// Newest change first: past the count or the size limit, whichever comes first, every older
// capture goes, except those an editor or a pin holds. The newest stays whatever its size.
struct Limits {
    long long count = 0;
    std::uintmax_t bytes = 0;
};

// The limits of the settings, read again only when the file has changed since: a write after
// each edit must not read the settings each time. Writer thread only.
Limits current_limits() {
    static Limits limits;
    static std::optional<fs::file_time_type> read_at;
    std::error_code error;
    // Taken before the load, so that a change made during it shows as a different time at the next
    // call. While the time can't be read, `read_at` stays empty and each call loads the settings.
    const auto changed = fs::last_write_time(settings::settings_path(), error);
    if (read_at && !error && changed == *read_at)
        return limits;
    const settings::Record record = settings::load_settings_without_secrets();
    limits.count = settings::get_int(record, settings::Key::recent_captures_limit);
    limits.bytes = static_cast<std::uintmax_t>(
                       settings::get_int(record, settings::Key::recent_captures_max_mb)) *
                   1024 * 1024;
    read_at = error ? std::nullopt : std::optional(changed);
    return limits;
}

void apply_limits(const std::set<std::string>& held) {
    const Limits limits = current_limits();
    std::vector<Capture> captures = records_on_disk();
    std::sort(captures.begin(), captures.end(),
              [](const Capture& a, const Capture& b) { return a.updated > b.updated; });
    long long count = 0;
    std::uintmax_t bytes = 0;
    bool full = false;
    for (const Capture& capture : captures) {
        const std::uintmax_t size = bytes_of(capture);
        // Once set, `full` stays set. With a limit of 10 MB and unheld captures of 6, 5 and 1 MB,
        // newest first, the first stays, the second would make 11 and goes, and the third goes too
        // although 6 + 1 would fit. `count > 0` is what spares the newest.
        full = full || (count > 0 && (count >= limits.count || bytes + size > limits.bytes));
        if (full && !held.contains(capture.id)) {
            delete_files(capture.id);
            continue;
        }
        ++count;
        bytes += size;
    }
}

// The picture is on disk before the record that names it, and the earlier picture goes only after
// that record is in place, so a write cut short between steps leaves a record with its picture. An
// exception skips the remaining steps.
void write(const Job& job) {
    const Capture& record = job.record;
    if (job.picture) {
        const QByteArray bytes = job.picture();
        if (bytes.isEmpty()) {
            store_log()->warn("Capture {} not kept: its picture could not be encoded", record.id);
            return;
        }
        core::write_file_atomically(path_of(record.picture_file()), bytes.toStdString(), true);
    }
    if (!job.finished.isNull())
        core::write_file_atomically(path_of(record.thumbnail_file()),
                                    png_of(job.finished.scaled(THUMBNAIL_SIZE, Qt::KeepAspectRatio,
                                                               Qt::SmoothTransformation)),
                                    true);
    core::write_file_atomically(path_of(record.record_file()), to_json(record).dump(2), true);
    if (job.picture)
        remove_pictures(record.id, record.picture_file());
}

// What a write cut short left: temporary files beside a record or picture, a minute old.
void remove_unfinished() {
    // One changed 30 seconds ago stays, since it may belong to a write still going on; one changed
    // 90 seconds ago is removed.
    const auto now = fs::file_time_type::clock::now();
    std::vector<fs::path> unfinished;
    std::error_code error;
    for (fs::directory_iterator it(captures_dir(), error), end; !error && it != end;
         it.increment(error)) {
        const fs::path& path = it->path();
        std::error_code time_error;
        const auto changed = fs::last_write_time(path, time_error);
        if (path.extension() != ".json" && path.extension() != ".png" && !time_error &&
            now - changed > std::chrono::minutes(1))
            unfinished.push_back(path);
    }
    std::for_each(unfinished.begin(), unfinished.end(), remove_file);
}

void run_writer() {
    Writer& w = writer();
    run_guarded(WRITER_NAME, remove_unfinished);
    for (;;) {
        std::set<std::string> held;
        {
            std::unique_lock lock(w.mutex);
            w.wake.wait(lock, [&] { return !w.queue.empty(); });
            // Moved within one locked step, so that busy_with(), list_captures() and
            // wait_for_writes() find the job either queued or running, not lost between.
            w.running = std::move(w.queue.front());
            w.queue.pop_front();
        }
        const Job& job = *w.running;
        run_guarded(WRITER_NAME, [&] {
            try {
                if (job.removal)
                    delete_files(job.record.id);
                else
                    write(job);
            } catch (const std::exception& e) {
                store_log()->warn("Could not keep capture {}: {}", job.record.id, e.what());
                std::lock_guard lock(w.mutex);
                // The exchange runs only when a function is set, so a failure before
                // on_keep_failure() was called doesn't use up the single notice.
                if (w.notify_failure && !std::exchange(w.failure_told, true))
                    w.notify_failure(e.what());
            }
        });
        {
            // Read after the write, so holds taken or released meanwhile count; the copy lets
            // apply_limits() work on the disk without the lock.
            std::lock_guard lock(w.mutex);
            held = w.held;
            for (const auto& [id, holds] : w.pinned)
                held.insert(id);
        }
        run_guarded(WRITER_NAME, [&] { apply_limits(held); });
        {
            // `running` is cleared only after the limits were applied, so a successful
            // wait_for_writes() means the pruning is over as well.
            std::lock_guard lock(w.mutex);
            w.running.reset();
        }
        w.done.notify_all();
    }
}

// Runs while the application object goes, with Qt still whole: a write left running would
// meet the image writers and the logging torn down with the process's static objects.
void finish_writes() {
    {
        // Cleared so that a later application object in the same process registers the routine
        // again. The lock must end before wait_for_writes(), which takes the same mutex.
        std::lock_guard lock(writer().mutex);
        writer().finish_registered = false;
    }
    if (!wait_for_writes())
        store_log()->warn("Recent captures were still being written as the application closed");
}

void enqueue(Job job) {
    Writer& w = writer();
    bool register_finish = false;
    {
        std::lock_guard lock(w.mutex);
        // The hold changes as soon as the request is made, not when it is written, so the limits
        // already respect an editor whose first write still waits in the queue.
        const std::string& id = job.record.id;
        if (job.removal || job.record.closed)
            w.held.erase(id);
        else
            w.held.insert(id);
        // A write not started yet gives way to the newer one; its picture is still needed.
        for (auto it = w.queue.begin(); it != w.queue.end();) {
            // A queued removal is kept, so a write asked for after it still has the old files
            // deleted first. Queued writes of the same id are folded in: with an encoder for
            // version 2 waiting, a plain edit of version 2 takes it over, while a write with its
            // own picture drops it. A new removal drops them all.
            if (it->record.id != id || it->removal) {
                ++it;
                continue;
            }
            if (!job.removal && !job.picture && it->picture &&
                it->record.picture_version == job.record.picture_version)
                job.picture = std::move(it->picture);
            if (!job.removal && job.finished.isNull())
                job.finished = std::move(it->finished);
            it = w.queue.erase(it);
        }
        w.queue.push_back(std::move(job));
        if (!w.started)
            w.started = start_worker(WRITER_NAME, run_writer);
        register_finish = QCoreApplication::instance() && !std::exchange(w.finish_registered, true);
    }
    w.wake.notify_one();
    if (register_finish)
        qAddPostRoutine(finish_writes);
}

} // namespace

fs::path captures_dir() {
    const fs::path dir = settings::user_dir() / "captures";
    std::error_code error;
    // True only when a folder was made, so the permissions of an existing one are left alone.
    // Errors are not reported here; the path is returned either way.
    if (fs::create_directories(dir, error))
        fs::permissions(dir, fs::perms::owner_all, error);
    return dir;
}

void keep(const Capture& record, PictureEncoder picture, QImage finished) {
    enqueue({false, record, std::move(picture), std::move(finished)});
}

// A write of this capture already running is finished first; the removal follows it in the queue,
// so its files go too. A CaptureHold does not prevent this.
void remove_capture(const std::string& id) {
    Job job;
    job.removal = true;
    job.record.id = id;
    enqueue(std::move(job));
}

CaptureHold::CaptureHold(std::string id) : _id(std::move(id)) {
    std::lock_guard lock(writer().mutex);
    ++writer().pinned[_id];
}

CaptureHold::~CaptureHold() {
    Writer& w = writer();
    std::lock_guard lock(w.mutex);
    // The entry must go at zero, since run_writer() takes every key in `pinned` as held, whatever
    // its count.
    if (const auto it = w.pinned.find(_id); it != w.pinned.end() && --it->second == 0)
        w.pinned.erase(it);
}

std::vector<Capture> list_captures() {
    std::map<std::string, Capture> by_id;
    for (Capture& record : records_on_disk())
        by_id[record.id] = std::move(record);
    {
        Writer& w = writer();
        std::lock_guard lock(w.mutex);
        const auto overlay = [&](const Job& job) {
            if (job.removal)
                by_id.erase(job.record.id);
            else
                by_id[job.record.id] = job.record;
        };
        // The running job is older than those queued, so it is applied first: a removal queued
        // behind a running write must win over it.
        if (w.running)
            overlay(*w.running);
        for (const Job& job : w.queue)
            overlay(job);
        // Left open by a copy that ended without closing it (a crash, kill -9): closed as of
        // its last change.
        for (auto& [id, record] : by_id)
            if (!record.closed && !w.held.contains(id))
                record.closed = std::max(record.updated, record.created);
    }
    std::vector<Capture> captures;
    for (auto& [id, record] : by_id)
        captures.push_back(std::move(record));
    std::sort(captures.begin(), captures.end(),
              [](const Capture& a, const Capture& b) { return a.updated > b.updated; });
    return captures;
}

std::optional<Capture> last_closed() {
    std::optional<Capture> last;
    for (Capture& capture : list_captures())
        if (capture.closed && (!last || capture.closed > last->closed))
            last = std::move(capture);
    return last;
}

std::optional<KeptCapture> load_capture(const std::string& id) {
    {
        Writer& w = writer();
        // Waits without a time limit, but only for jobs of this id; the wait releases the mutex so
        // that the writer can go on.
        std::unique_lock lock(w.mutex);
        w.done.wait(lock, [&] { return !w.busy_with(id); });
    }
    auto record = read_record(path_of(id + ".json"));
    if (!record || record->id != id)
        return std::nullopt;
    const fs::path picture = path_of(record->picture_file());
    QImage image(QString::fromStdString(picture.string()));
    if (image.isNull()) {
        store_log()->warn("Capture {} has no readable picture", id);
        return std::nullopt;
    }
    return KeptCapture{std::move(*record), std::move(image)};
}

fs::path thumbnail_path(const Capture& capture) {
    const fs::path thumbnail = path_of(capture.thumbnail_file());
    std::error_code error;
    return fs::exists(thumbnail, error) ? thumbnail : path_of(capture.picture_file());
}

// Setting a new function does not reset `failure_told`: once a failure has been told, later ones
// are only logged.
void on_keep_failure(std::function<void(const std::string& reason)> notify) {
    Writer& w = writer();
    std::lock_guard lock(w.mutex);
    w.notify_failure = std::move(notify);
}

bool wait_for_writes(std::chrono::milliseconds limit) {
    Writer& w = writer();
    std::unique_lock lock(w.mutex);
    return w.done.wait_for(lock, limit, [&] { return w.queue.empty() && !w.running; });
}

} // namespace glimbrel::recent
