#include "settings_ui/account_look.h"

#include "core/build_info.h"
#include "core/logging.h"
#include "platform/shell.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace glimbrel::settings_ui {
namespace {

QPushButton* make_button(const QString& text, const QString& style) {
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    return button;
}

} // namespace

void add_heading(QBoxLayout* layout, const QString& title, const QString& subtitle) {
    auto* heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    heading->setObjectName("section_title");
    heading->setStyleSheet("color: white; font-size: 14px; font-weight: bold;"
                           " font-family: 'Segoe UI';");
    layout->addWidget(heading);
    if (subtitle.isEmpty())
        return;
    // The subtitle may name the account as the service spells it.
    auto* sub = new QLabel(subtitle);
    sub->setTextFormat(Qt::PlainText);
    sub->setObjectName("section_subtitle");
    sub->setStyleSheet("color: #666; font-size: 11px; margin-bottom: 8px;");
    layout->addWidget(sub);
}

Card make_card(const QString& background, const QMargins& margins, int spacing) {
    // The style is bound to the object name because QLabel is itself a QFrame: a plain QFrame rule
    // would also draw the border and background around each label inside the card. The layout is
    // installed on the frame and is deleted with it, so the two pointers in the result share one
    // lifetime.
    auto* card = new QFrame;
    card->setObjectName("card");
    card->setStyleSheet(QString("QFrame#card { background: %1; border: 1px solid #333;"
                                " border-radius: 8px; }")
                            .arg(background));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return {card, layout};
}

QLabel* make_label(const QString& text, const QString& style) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

QPushButton* make_primary_button(const QString& text) {
    return make_button(
        text, "QPushButton { background: #0078d4; color: white; border: none; border-radius: 4px;"
              " padding: 10px 20px; font-size: 12px; font-weight: bold; }"
              "QPushButton:hover { background: #1a8ae6; }"
              "QPushButton:disabled { background: #1a3350; color: #7aa4c8; }");
}

QPushButton* make_secondary_button(const QString& text) {
    return make_button(text, "QPushButton { background: #3a3a3a; color: #ddd; border: 1px solid"
                             " #555; border-radius: 4px; padding: 8px 16px; font-size: 12px; }"
                             "QPushButton:hover { background: #444; border-color: #666; }");
}

QPushButton* make_danger_button(const QString& text) {
    return make_button(text, "QPushButton { background: #3a2020; color: #ff6b6b; border: 1px solid"
                             " #553333; border-radius: 4px; padding: 8px 16px; font-size: 12px; }"
                             "QPushButton:hover { background: #4a2525; }");
}

QString text_input_style(bool password) {
    // The order is top, right, bottom, left: a password input keeps 40px free on the right, where
    // a plain one has 12px on both sides.
    const QString padding = password ? "8px 40px 8px 12px" : "8px 12px";
    return QString("QLineEdit { background: #2a2a2a; color: #eee; border: 1px solid #444;"
                   " border-radius: 4px; padding: %1; font-size: 13px;"
                   " selection-background-color: #0078d4; }"
                   "QLineEdit:focus { border-color: #0078d4; }"
                   "QLineEdit:disabled { color: #777; background: #242424; }")
        .arg(padding);
}

QLabel* make_link_label(const QString& html, const QString& style) {
    auto* label = new QLabel(html);
    label->setTextFormat(Qt::RichText);
    label->setStyleSheet(style);
    label->setCursor(Qt::PointingHandCursor);
    // QLabel emits linkActivated as long as it is not set to open external links itself, so the
    // bare path from the href arrives here and gets its base URL.
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString& path) { open_service_page(path); });
    return label;
}

QString service_link(const QString& path, const QString& text, const QString& css) {
    // Only the visible text is escaped, so "A & B" shows as written; path and css go into quoted
    // attributes unchanged and must contain no double quote. The single arg() call also leaves
    // percent codes such as %20 in the path alone.
    return QString("<a href=\"%1\" style=\"%2\">%3</a>").arg(path, css, text.toHtmlEscaped());
}

QMessageBox* open_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                      const QString& text, QMessageBox::StandardButtons buttons) {
    auto* box = new QMessageBox(icon, title, text, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

void open_service_page(const QString& path) {
    // The two parts are joined with nothing between them, so any slash needed there must already
    // be in one of them.
    open_in_browser(QString::fromStdString(api_base()) + path);
}

void open_in_browser(const QString& url) {
    if (!platform::open_url(url.toStdString()))
        log::get("glimbrel.account")->warn("No web browser opened {}", url.toStdString());
}

} // namespace glimbrel::settings_ui
