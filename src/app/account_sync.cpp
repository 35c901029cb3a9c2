#include "app/account_sync.h"

#include "account/account_cache.h"
#include "account/auth_client.h"
#include "core/build_info.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "core/worker_thread.h"

namespace glimbrel::app {
namespace {

void record_running_version() {
    try {
        auto record = settings::load_settings_without_secrets();
        record["app_version"] = APP_VERSION;
        settings::save_settings(record);
    } catch (...) {
        // Told once through the settings' own save-failure notice.
    }
}

} // namespace

void sync_account_tier() {
    try {
        // Signing in writes the account cache: without one nobody is signed in, and the
        // credential store (the token's home) stays unloaded until it is needed.
        if (!account::load_account())
            return;
        const auto account = account::refresh_account_cache();
        if (!account)
            return;
        const auto tier = account->find("tier");
        auto record = settings::load_settings_without_secrets();
        settings::set(record, settings::Key::account_cached_tier,
                      tier != account->end() && tier->is_string() ? tier->get<std::string>()
                                                                  : "free");
        settings::save_settings(record);
    } catch (...) {
        // No network, signed out, a failed save: the next start tries again.
    }
}

void start_account_sync() {
    start_worker("account sync", [] {
        record_running_version();
        sync_account_tier();
    });
}

} // namespace glimbrel::app
