#include "upload/upload_history.h"

#include "core/atomic_file.h"
#include "core/file_read.h"
#include "core/json_limits.h"
#include "core/logging.h"
#include "core/settings.h"
#include "core/settings_file_format.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace glimbrel::upload {

namespace {

using Json = nlohmann::ordered_json;

// Latest time shown: the end of year 9999, which the time formatting still writes.
constexpr std::int64_t MAX_TS = 253402300799;

// Reading stops here even when fewer entries have been found: the newest entries of any
// real history are a few kilobytes.
constexpr std::size_t MAX_READ_BYTES = 4 << 20;

struct HistoryFile {
    enum class Kind { missing, list, other_json, not_json } kind = Kind::missing;
    std::vector<Json> elements; // a list: its first `limit` elements
};

// Cuts the elements of a JSON list out of its text as it arrives, keeping track of strings
// and nesting, so that a long history is read only as far as its newest entries.
class ListScanner {
  public:
    enum class State { before, inside, done, broken };

    // Takes the next piece of the text; elements found go to `found`.
    void feed(std::string_view piece, std::vector<std::string>& found) {
        for (const char c : piece) {
            if (state_ == State::before) {
                if (c == '[') {
                    nesting_.step(c);
                    state_ = State::inside;
                } else if (!is_space(c)) {
                    state_ = State::broken;
                }
                continue;
            }
            if (state_ != State::inside)
                return;
            const bool outside = nesting_.step(c);
            const bool closed = outside && nesting_.depth() == 0;
            if (closed || (outside && c == ',' && nesting_.depth() == 1)) {
                if (c == ',' || !is_blank(element_))
                    found.push_back(std::move(element_));
                element_.clear();
                if (closed) {
                    state_ = State::done;
                    return;
                }
                continue;
            }
            element_ += c;
        }
    }

    State state() const { return state_; }

  private:
    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    static bool is_blank(const std::string& text) {
        return std::all_of(text.begin(), text.end(), is_space);
    }

    State state_ = State::before;
    core::JsonNesting nesting_;
    std::string element_;
};

// The first `limit` elements of the history file, read no further than needed. Throws when
// the file exists but cannot be read.
HistoryFile read_history_file(std::size_t limit = HISTORY_LIMIT) {
    using Kind = HistoryFile::Kind;
    const auto path = upload_history_path();
    std::string why;
    if (!core::is_regular_file(path, &why)) {
        std::error_code ignored;
        if (!std::filesystem::exists(path, ignored))
            return {};
        throw std::runtime_error("cannot read the history: " + why);
    }
    // Opened without asking whether it exists first: that reads a file being replaced by
    // another process's save as missing for a moment (the old copy has no links left).
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ignored;
        if (!std::filesystem::exists(path, ignored))
            return {};
        throw std::runtime_error("cannot read the history: cannot open the file");
    }
    ListScanner scanner;
    std::vector<std::string> texts;
    std::string head; // the text while it is not known to be a list
    std::array<char, 64 * 1024> piece{};
    std::size_t total = 0;
    while (texts.size() < limit && total < MAX_READ_BYTES &&
           (in.read(piece.data(), piece.size()) || in.gcount() > 0)) {
        const std::string_view got(piece.data(), static_cast<std::size_t>(in.gcount()));
        total += got.size();
        scanner.feed(got, texts);
        if (scanner.state() == ListScanner::State::broken)
            head.append(got);
        if (scanner.state() == ListScanner::State::done)
            break;
    }
    if (in.bad())
        throw std::runtime_error("cannot read the history: read failed");
    if (scanner.state() == ListScanner::State::broken) {
        // Not a list: whether it is JSON at all decides whether a recording may replace it.
        const auto parsed = core::parse_json_bounded(head);
        return {parsed.value ? Kind::other_json : Kind::not_json, {}};
    }
    const bool cut_short = scanner.state() != ListScanner::State::done && texts.size() < limit &&
                           total < MAX_READ_BYTES;
    if (scanner.state() == ListScanner::State::before || cut_short)
        return {Kind::not_json, {}};
    HistoryFile file{Kind::list, {}};
    for (std::size_t i = 0; i < texts.size() && i < limit; ++i) {
        auto parsed = core::parse_json_bounded(texts[i], core::JSON_MAX_DEPTH - 1);
        if (!parsed.value) {
            log::get("glimbrel")->debug("Ignoring {}: {}", HISTORY_FILE, parsed.error);
            return {Kind::not_json, {}};
        }
        file.elements.push_back(std::move(*parsed.value));
    }
    return file;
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
        HistoryFile file = read_history_file(HISTORY_LIMIT - 1);
        if (file.kind == HistoryFile::Kind::other_json)
            throw std::runtime_error("the history file holds JSON other than a list");
        Json history = Json::array();
        for (Json& element : file.elements)
            history.push_back(std::move(element));
        Json entry = Json::object();
        entry["url"] = url;
        entry["filename"] = filename;
        entry["ts"] = now_seconds();
        history.insert(history.begin(), std::move(entry));
        write_history_file(history);
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("Failed to save upload history: {}", log::describe(e));
    }
}

std::vector<UploadEntry> load_upload_history() {
    std::vector<UploadEntry> entries;
    try {
        for (const Json& item : read_history_file().elements) {
            if (!item.is_object())
                continue;
            UploadEntry entry;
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
