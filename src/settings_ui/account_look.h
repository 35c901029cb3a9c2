// The pieces the account panel's views are built from, in the settings dialog's dark look.
#pragma once

#include <QMargins>
#include <QMessageBox>
#include <QString>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace glimbrel::settings_ui {

// A page title (object name "section_title") and, when given, its subtitle
// ("section_subtitle"), added to `layout`.
void add_heading(QBoxLayout* layout, const QString& title, const QString& subtitle = {});

// A rounded frame with a thin border on `background`, and the column inside it.
struct Card {
    QFrame* frame;
    QVBoxLayout* layout;
};
Card make_card(const QString& background, const QMargins& margins, int spacing);

// A label showing `text` as it is (markup from the service stays text; set rich text on
// the label for markup of our own).
QLabel* make_label(const QString& text, const QString& style);

QPushButton* make_primary_button(const QString& text);
QPushButton* make_secondary_button(const QString& text);
QPushButton* make_danger_button(const QString& text);

// The style sheet of a text input; the password input leaves room for its eye button.
QString text_input_style(bool password = false);

// A label showing `html` whose links are paths on the service, opened in the web browser.
QLabel* make_link_label(const QString& html, const QString& style);
// An anchor to `path` on the service with the visible `text` and extra CSS for the anchor.
QString service_link(const QString& path, const QString& text, const QString& css);

// A message box that opens without blocking (so queued results keep arriving) and deletes
// itself when closed. Its text is plain.
QMessageBox* open_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                      const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// Opens `path` on the service base URL in the web browser; a failure is logged.
void open_service_page(const QString& path);
// Opens an address in the web browser; a failure is logged.
void open_in_browser(const QString& url);

} // namespace glimbrel::settings_ui
