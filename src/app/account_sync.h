// The start's settings work that the tray icon does not wait for: the running version goes
// into the settings (app_version), and the refresh of the signed-in account keeps the plan
// name there (account_cached_tier) current. Background work: every failure is ignored in
// silence.
#pragma once

namespace glimbrel::app {

// With an account cached, refreshes it through the service client and, when the service
// gives an account, stores its tier ("free" when it names none). Blocks until the service
// answers. Without a cached account it asks neither the service nor the credential store.
void sync_account_tier();

// On a worker thread: the running version saved, then sync_account_tier. One after the
// other, so that neither save overwrites the other's change; nothing is reported back.
void start_account_sync();

} // namespace glimbrel::app
