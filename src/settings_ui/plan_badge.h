// The coloured badge beside the account's name that names its plan.
#pragma once

#include <QString>

#include <string>

class QLabel;

namespace glimbrel::settings_ui {

// The badge background of a plan ("pro", "business", "enterprise"; grey for any other).
QString plan_badge_colour(const std::string& tier);
// The plan in upper case with two blanks on each side.
QLabel* make_plan_badge(const std::string& tier);

} // namespace glimbrel::settings_ui
