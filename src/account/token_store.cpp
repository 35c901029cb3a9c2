/*
 * Keeps one token in up to three places: process memory, the credential store and a file. Loading
 * asks them in that order and stops at the first token, so a token in an earlier place hides those
 * in later ones. Saving empties the memory first, then tries the credential store, and writes the
 * file only when that store reports an error. The mutex covers the memory copy alone; the stores
 * are used without a lock here.
 */
#include "account/token_store.h"

#include "core/atomic_file.h"
#include "core/credentials.h"
#include "core/logging.h"
#include "core/settings.h"
#include "platform/data_protection.h"

#include <QString>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

namespace glimbrel::account {
namespace {

std::filesystem::path token_path() {
    return settings::user_dir() / TOKEN_FILE;
}

// A token the user did not ask to keep: it lives as long as the process.
std::mutex run_token_mutex;
std::optional<std::string> run_token; // guarded by run_token_mutex

void set_run_token(std::optional<std::string> token) {
    std::lock_guard lock(run_token_mutex);
    run_token = std::move(token);
}

std::optional<std::string> get_run_token() {
    std::lock_guard lock(run_token_mutex);
    return run_token;
}

void clear_stored_token() {
    core::delete_credential(settings::CREDENTIAL_SERVICE, TOKEN_CREDENTIAL);
    try {
        std::error_code ignored;
        std::filesystem::remove(token_path(), ignored);
    } catch (const std::exception&) {
        // user_dir() could not be made: there is no file to remove either
    }
}

// Bytes that are not valid UTF-8 come back as replacement characters, which read_token_file then
// refuses as non-ASCII.
std::string trimmed(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .trimmed()
        .toStdString();
}

std::optional<std::string> read_token_file() {
    std::error_code error;
    const auto path = token_path();
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    if (!in)
        return std::nullopt;
    // The protected form, or a token written as plain text. Bytes that are neither (say,
    // protected on another machine) are no token.
    const auto plain = platform::unprotect_for_user(content.str());
    const std::string token = trimmed(plain.value_or(content.str()));
    const bool printable = std::all_of(token.begin(), token.end(),
                                       [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
    // The empty test is needed on its own: all_of is true for an empty range, so a file of blanks
    // would pass as printable.
    if (token.empty() || !printable)
        return std::nullopt;
    return token;
}

} // namespace

bool save_token(const std::string& token) {
    // load_token looks in memory first, so a token left there would hide the one being saved.
    set_run_token(std::nullopt);
    const auto refused =
        core::write_credential(settings::CREDENTIAL_SERVICE, TOKEN_CREDENTIAL, token);
    if (!refused)
        return true;
    log::get("glimbrel.account")
        ->warn("Credential store refused the token ({}); using {}", refused->message, TOKEN_FILE);
    const auto sealed = platform::protect_for_user(token);
    try {
        // Without a sealed form nothing is written: the plain token does not go to disk.
        if (!sealed)
            return false;
        core::write_file_atomically(token_path(), *sealed, true);
        return true;
    } catch (const std::exception& e) {
        log::get("glimbrel.account")->warn("Cannot write {}: {}", TOKEN_FILE, e.what());
        return false;
    }
}

std::optional<std::string> load_token() {
    if (auto token = get_run_token())
        return token;
    try {
        const auto stored = core::read_credential(settings::CREDENTIAL_SERVICE, TOKEN_CREDENTIAL);
        // An empty stored value counts as none, and the search goes on to the file.
        if (stored.value && !stored.value->empty())
            return stored.value;
        return read_token_file();
    } catch (const std::exception& e) {
        log::get("glimbrel.account")->warn("Cannot load the token: {}", e.what());
        return std::nullopt;
    }
}

void keep_token_for_this_run(const std::string& token) {
    clear_stored_token();
    set_run_token(token);
}

void clear_token() {
    set_run_token(std::nullopt);
    clear_stored_token();
}

} // namespace glimbrel::account
