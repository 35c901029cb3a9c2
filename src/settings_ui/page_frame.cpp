#include "settings_ui/page_frame.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace glimbrel::settings_ui {

QVBoxLayout* frame_page(QWidget* page, const QString& title, const QString& subtitle) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(6);
    auto* heading = new QLabel(title, page);
    heading->setObjectName("page_title");
    heading->setStyleSheet(
        "color: white; font-size: 14px; font-weight: bold; font-family: 'Segoe UI';");
    layout->addWidget(heading);
    auto* under = new QLabel(subtitle, page);
    under->setStyleSheet("color: #666; font-size: 11px;");
    layout->addWidget(under);
    layout->addSpacing(8);
    return layout;
}

QWidget* scrolling(QWidget* page) {
    auto* area = new QScrollArea();
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The page follows the window's width; only its height scrolls.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from control to control, not to the area around them.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(page);
    return area;
}

} // namespace glimbrel::settings_ui
