/*
 * Keeps one account record on disk as JSON, with saving, loading and clearing all going through
 * the same path in the user folder. Standard exceptions stop here: saving logs them, loading turns
 * them into an empty result and clearing drops them.
 */
#include "account/account_cache.h"

#include "core/atomic_file.h"
#include "core/json_limits.h"
#include "core/logging.h"
#include "core/settings.h"

#include <fstream>
#include <iterator>

namespace glimbrel::account {
namespace {

std::filesystem::path cache_path() {
    return settings::user_dir() / ACCOUNT_CACHE_FILE;
}

} // namespace

void save_account(const Record& record) {
    try {
        // dump() throws on text that is not valid UTF-8, so it sits inside the try with the path
        // lookup and the write.
        core::write_file_atomically(cache_path(), record.dump(), true);
    } catch (const std::exception& e) {
        log::get("glimbrel.account")->warn("Cannot write {}: {}", ACCOUNT_CACHE_FILE, e.what());
    }
}

std::optional<Record> load_account() {
    try {
        std::ifstream in(cache_path(), std::ios::binary);
        if (!in)
            return std::nullopt;
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        auto parsed = core::parse_json_bounded(bytes);
        // A file holding just `[]` parses without an error, so it is dropped without a log line.
        if (!parsed.value || !parsed.value->is_object()) {
            // A half-written file of an older version, or a hand-edited one: no record.
            if (!parsed.error.empty())
                log::get("glimbrel.account")
                    ->warn("Ignoring {}: {}", ACCOUNT_CACHE_FILE, parsed.error);
            return std::nullopt;
        }
        return std::move(parsed.value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void clear_account() {
    try {
        std::error_code ignored;
        std::filesystem::remove(cache_path(), ignored);
    } catch (const std::exception&) {
        // user_dir() could not be made: there is no file to remove either
    }
}

} // namespace glimbrel::account
