// What the program's small list windows share (the latest uploads, the recent captures): a
// dark window with a heading, a scroll area holding the list, a row below it with "Refresh"
// at the right, and the list's own look.
#pragma once

#include <QSize>
#include <QString>

#include <utility>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace glimbrel::widgets {

struct ListWindowFrame {
    QScrollArea* scroll;
    // The row below the list; "Refresh" is its last item.
    QHBoxLayout* bottom;
    QPushButton* refresh;
};

// Builds the frame into `window`, which is deleted when closed.
ListWindowFrame build_list_window(QWidget& window, const QString& title, const QString& heading,
                                  QSize minimum, QSize size);

// A label showing `text` as plain text in `style`.
QLabel* plain_label(const QString& text, const QString& style, QWidget* parent);

// A new, empty list called `name` and its layout, for the frame's scroll area.
std::pair<QWidget*, QVBoxLayout*> new_list(const QString& name);
// The centred text of a list with no rows, called `name`.
void add_empty_text(QVBoxLayout* list, const QString& text, const QString& name);

} // namespace glimbrel::widgets
