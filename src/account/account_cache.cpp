#include "account/account_cache.h"

#include "core/atomic_file.h"
#include "core/logging.h"
#include "core/settings.h"

#include <fstream>

namespace glimbrel::account {
namespace {

std::filesystem::path cache_path() {
    return settings::user_dir() / ACCOUNT_CACHE_FILE;
}

} // namespace

void save_account(const Record& record) {
    try {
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
        auto record = Record::parse(in, nullptr, false);
        if (record.is_discarded() || !record.is_object())
            return std::nullopt;
        return record;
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
