#include "settings_ui/plan_badge.h"

#include <QLabel>

#include <array>
#include <utility>

namespace glimbrel::settings_ui {
namespace {

constexpr std::array<std::pair<const char*, const char*>, 3> PLAN_COLOURS{{
    {"pro", "#f0a830"},
    {"business", "#58a6ff"},
    {"enterprise", "#c38eff"},
}};

} // namespace

QString plan_badge_colour(const std::string& tier) {
    // The comparison is exact and case-sensitive: "pro" gives #f0a830, while "Pro" falls through
    // to grey.
    for (const auto& [plan, colour] : PLAN_COLOURS)
        if (tier == plan)
            return colour;
    return "#666";
}

QLabel* make_plan_badge(const std::string& tier) {
    auto* badge = new QLabel("  " + QString::fromStdString(tier).toUpper() + "  ");
    badge->setTextFormat(Qt::PlainText);
    badge->setObjectName("plan_badge");
    badge->setStyleSheet(QString("QLabel#plan_badge { background: %1; color: #111;"
                                 " font-size: 10px; font-weight: bold; letter-spacing: 0.1em;"
                                 " border-radius: 8px; padding: 2px 6px; margin-left: 8px; }")
                             .arg(plan_badge_colour(tier)));
    return badge;
}

} // namespace glimbrel::settings_ui
