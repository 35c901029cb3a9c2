/*
 * Keeps the history as one JSON array that is read whole, changed in memory and written back
 * whole. Saving and loading share one reader, which returns nothing where a save may start afresh
 * and throws when the file is there but cannot be opened. Both public functions catch that and log
 * it at debug level. Nothing is cached, so each call sees the file as it is at that moment.
 */
#include "upload/upload_history.h"

#include "core/atomic_file.h"
#include "core/json_limits.h"
#include "core/logging.h"
#include "core/settings.h"
#include "core/settings_file_format.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace glimbrel::upload {

namespace {

using Json = nlohmann::ordered_json;

QString qt_path(const std::filesystem::path& path) {
    // The path travels as UTF-8, whatever the platform's native path encoding; the cast is needed
    // where u8string() holds char8_t.
    const auto text = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(text.data()),
                             static_cast<qsizetype>(text.size()));
}

// Latest time shown: the end of year 9999, which the time formatting still writes.
constexpr std::int64_t MAX_TS = 253402300799;

// The parsed file: nothing when it is missing, not JSON at all or nested too deep. Throws when it
// exists but cannot be read.
std::optional<Json> read_history_file() {
    QFile file(qt_path(upload_history_path()));
    // Opened without asking QFile::exists() first: that reads a file being replaced by
    // another process's save as missing for a moment (the old copy has no links left).
    if (!file.open(QIODevice::ReadOnly)) {
        // Existence matters only after a failed open: a missing file lets a save begin a new list,
        // while an unreadable one must throw, or the save would overwrite the links in it.
        std::error_code ignored;
        if (!std::filesystem::exists(upload_history_path(), ignored))
            return std::nullopt;
        throw std::runtime_error("cannot read the history: " + file.errorString().toStdString());
    }
    const QByteArray bytes = file.readAll();
    auto parsed = core::parse_json_bounded(std::string_view(bytes.data(), bytes.size()));
    if (!parsed.value)
        log::get("glimbrel")->debug("Ignoring {}: {}", HISTORY_FILE, parsed.error);
    return std::move(parsed.value);
}

void write_history_file(const Json& history) {
    core::write_file_atomically(upload_history_path(), settings::format_settings_file(history));
}

std::int64_t now_seconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

std::filesystem::path upload_history_path() {
    return settings::user_dir() / HISTORY_FILE;
}

void save_upload_entry(const std::string& url, const std::string& filename) {
    try {
        // No content becomes an empty list, so the first save creates the file. A throw here or in
        // the check below skips the write.
        Json history = read_history_file().value_or(Json::array());
        if (!history.is_array())
            throw std::runtime_error("the history file holds JSON other than a list");
        Json entry = Json::object();
        entry["url"] = url;
        entry["filename"] = filename;
        entry["ts"] = now_seconds();
        history.insert(history.begin(), std::move(entry));
        // With 50 entries stored, the insert makes 51 and the erase drops index 50, the oldest.
        // The size check also keeps the iterator arithmetic inside the array when there are fewer.
        if (history.size() > HISTORY_LIMIT)
            history.erase(history.begin() + HISTORY_LIMIT, history.end());
        write_history_file(history);
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("Failed to save upload history: {}", log::describe(e));
    }
}

std::vector<UploadEntry> load_upload_history() {
    std::vector<UploadEntry> entries;
    try {
        const std::optional<Json> history = read_history_file();
        if (!history || !history->is_array())
            return entries;
        for (const Json& item : *history) {
            if (!item.is_object())
                continue;
            UploadEntry entry;
            // A field of the wrong type keeps its default, so one damaged value does not cost the
            // user the whole entry.
            if (const auto it = item.find("url"); it != item.end() && it->is_string())
                entry.url = it->get<std::string>();
            if (const auto it = item.find("filename"); it != item.end() && it->is_string())
                entry.filename = it->get<std::string>();
            if (const auto it = item.find("ts"); it != item.end())
                entry.ts = core::whole_number_in(*it, 0, MAX_TS).value_or(0);
            entries.push_back(std::move(entry));
        }
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("Failed to load upload history: {}", log::describe(e));
    }
    return entries;
}

} // namespace glimbrel::upload
