/*
 * Builds the common frame of a list window and the pieces that go into it. The scroll area is
 * returned empty: a caller takes a list and its layout from new_list, adds rows or the
 * add_empty_text label to the layout, and gives the list to the scroll area. The heading and the
 * empty text both go through plain_label.
 */
#include "widgets/list_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace glimbrel::widgets {

ListWindowFrame build_list_window(QWidget& window, const QString& title, const QString& heading,
                                  QSize minimum, QSize size) {
    // The window must have been made with new: closing it deletes it together with its children,
    // and the returned pointers dangle from then on.
    window.setAttribute(Qt::WA_DeleteOnClose);
    window.setWindowTitle(title);
    window.setMinimumSize(minimum);
    window.resize(size);
    window.setAutoFillBackground(true);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, QColor("#1e1e1e"));
    colours.setColor(QPalette::WindowText, QColor("#ddd"));
    window.setPalette(colours);

    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    layout->addWidget(
        plain_label(heading, "color: white; font-size: 15px; font-weight: bold;", &window));

    auto* scroll = new QScrollArea(&window);
    // Screen readers name the list after the window's heading.
    scroll->setAccessibleName(heading);
    // The list follows the viewport's width. With the horizontal bar off, a row whose minimum
    // width is larger is cut at the right with no bar to reach the rest.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        "QScrollArea { background: #1e1e1e; border: none; }"
        "QScrollBar:vertical { background: #2a2a2a; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #555; border-radius: 4px; min-height: 20px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
    layout->addWidget(scroll, 1);

    auto* bottom = new QHBoxLayout();
    // The stretch comes first and pushes what follows to the right; an item inserted at index 0
    // lands at the left edge.
    bottom->addStretch();
    auto* refresh = new QPushButton("Refresh", &window);
    refresh->setFixedSize(80, 28);
    refresh->setStyleSheet("QPushButton { background: #333; color: #ccc; border: 1px solid #444;"
                           " border-radius: 4px; font-size: 12px; }"
                           "QPushButton:hover { background: #444; }");
    bottom->addWidget(refresh);
    layout->addLayout(bottom);
    return {scroll, bottom, refresh};
}

QLabel* plain_label(const QString& text, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // QLabel's default format guesses, and would render a text that looks like HTML as markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

std::pair<QWidget*, QVBoxLayout*> new_list(const QString& name) {
    // Without a parent the list belongs to the caller until QScrollArea::setWidget takes it, which
    // also deletes the list shown before.
    auto* list = new QWidget();
    list->setObjectName(name);
    // The id selector keeps this background off the rows inside, so the name must be usable as a
    // style sheet id, without spaces.
    list->setStyleSheet("#" + name + " { background: #1e1e1e; }");
    auto* layout = new QVBoxLayout(list);
    // Room on the right for the scroll bar.
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(6);
    return {list, layout};
}

void add_empty_text(QVBoxLayout* list, const QString& text, const QString& name) {
    // The parent is the widget the layout is installed on, so the layout must already be
    // installed, as the one from new_list is.
    auto* empty =
        plain_label(text, "color: #666; font-size: 12px; padding: 40px;", list->parentWidget());
    empty->setObjectName(name);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    list->addWidget(empty);
}

} // namespace glimbrel::widgets
