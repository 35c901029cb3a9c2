/*
 * Builds the card that shows the month's uploads and the library totals from one usage record.
 * Each number passes through a tolerant reader, so a record with gaps still yields a complete
 * card. The quota's limit then picks the layout: a nonzero limit gives a count, a coloured bar and
 * the uploads left, while zero gives a single "unlimited" line.
 */
#include "settings_ui/usage_card.h"

#include "settings_ui/account_look.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace glimbrel::settings_ui {
namespace {

// The whole number at record[group][key]; 0 when absent or not a number.
long long number_at(const account::Record& record, const char* group, const char* key) {
    // These checks come before the lookups because operator[] on a const JSON object is undefined
    // for an absent key.
    if (!record.is_object() || !record.contains(group) || !record[group].is_object())
        return 0;
    const auto& part = record[group];
    if (!part.contains(key) || !part[key].is_number())
        return 0;
    // Read as a double so that 12 and 12.0 both count; a fraction is cut off, so 12.9 gives 12.
    return static_cast<long long>(part[key].get<double>());
}

QProgressBar* usage_bar(int percent) {
    auto* bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(percent);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setStyleSheet(
        QString("QProgressBar { background: #333; border: none; border-radius: 3px; }"
                "QProgressBar::chunk { background: %1; border-radius: 3px; }")
            .arg(usage_bar_colour(percent)));
    return bar;
}

} // namespace

// Multiplies before dividing, since whole-number division of 37 by 50 would give 0: 37 of 50 is
// 3700 / 50 = 74. Going over the quota stays at a full bar: 60 of 50 is 120, cut to 100. A limit
// of 0 would divide by zero, which make_usage_card rules out first.
int usage_percent(long long current, long long limit) {
    return static_cast<int>(std::min<long long>(100, current * 100 / limit));
}

QString usage_bar_colour(int percent) {
    // Tested from the highest step down, so 90 is red, 89 and 75 are amber, and 74 is blue.
    if (percent >= 90)
        return "#d96573";
    if (percent >= 75)
        return "#f0a830";
    return "#58a6ff";
}

QFrame* make_usage_card(const account::Record& usage) {
    const Card card = make_card("#242428", {20, 16, 20, 16}, 8);
    QVBoxLayout* layout = card.layout;
    layout->addWidget(make_label("USAGE THIS MONTH", "color: #888; font-size: 10px;"
                                                     " letter-spacing: 0.14em;"
                                                     " font-family: 'Segoe UI';"));
    const long long limit = number_at(usage, "quota", "limit");
    const long long current = number_at(usage, "quota", "current");
    // A record without a readable quota also arrives here as 0 and is shown as unlimited.
    if (limit != 0) {
        layout->addWidget(make_label(QString("%1 of %2 uploads").arg(current).arg(limit),
                                     "color: white; font-size: 14px; font-family: 'Segoe UI';"));
        layout->addWidget(usage_bar(usage_percent(current, limit)));
        // From the two numbers shown above it, so that the lines never contradict each other.
        layout->addWidget(
            make_label(QString("%1 uploads remaining").arg(std::max<long long>(0, limit - current)),
                       "color: #888; font-size: 11px;"));
    } else {
        auto* line = make_label(
            QString("%1 uploads  ·  <b style=\"color: #6fb55c\">unlimited</b>").arg(current),
            "color: #ddd; font-size: 13px; font-family: 'Segoe UI';");
        line->setTextFormat(Qt::RichText);
        layout->addWidget(line);
    }
    // The totals come from the separate "stats" group, so they appear with either layout above.
    auto* library = make_label(QString("Library: <b style=\"color: #ddd\">%1</b> images  ·  "
                                       "<b style=\"color: #ddd\">%2</b> views")
                                   .arg(number_at(usage, "stats", "total_uploads"))
                                   .arg(number_at(usage, "stats", "total_views")),
                               "color: #888; font-size: 11px; margin-top: 4px;");
    library->setTextFormat(Qt::RichText);
    layout->addWidget(library);
    return card.frame;
}

} // namespace glimbrel::settings_ui
