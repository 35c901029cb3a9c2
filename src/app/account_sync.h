// The start-up refresh of the signed-in account: it keeps the plan name in the settings
// (account_cached_tier) current. Background work: every failure is ignored in silence.
#pragma once

namespace glimbrel::app {

// Refreshes the cached account through the service client and, when the service gives an
// account, stores its tier ("free" when it names none). Blocks until the service answers.
void sync_account_tier();

// sync_account_tier on a worker thread; nothing is reported back.
void start_account_sync();

} // namespace glimbrel::app
