// The frame every settings page shares: margins, title and subtitle, and for the longer
// pages a scroll area around it.
#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace glimbrel::settings_ui {

// Gives `page` the page margins and spacing, adds the title and subtitle and returns the
// layout for the rest.
QVBoxLayout* frame_page(QWidget* page, const QString& title, const QString& subtitle);

// `page` inside a scroll area whose content resizes with it.
QWidget* scrolling(QWidget* page);

} // namespace glimbrel::settings_ui
