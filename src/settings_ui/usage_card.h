// The signed-in view's card of this month's uploads against the plan's quota, and the
// library totals.
#pragma once

#include "account/account_cache.h"

#include <QString>

class QFrame;

namespace glimbrel::settings_ui {

// Whole percent of `limit` used, at most 100; `limit` is above 0.
int usage_percent(long long current, long long limit);
// The bar's fill: red from 90 %, amber from 75 %, blue below.
QString usage_bar_colour(int percent);

// From the usage record ("quota": limit, current, remaining; "stats": total_uploads,
// total_views); missing numbers count as 0, and a limit of 0 means no limit.
QFrame* make_usage_card(const account::Record& usage);

} // namespace glimbrel::settings_ui
