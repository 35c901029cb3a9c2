/*
 * Hosts the account panel in a page without margins; if building the panel throws a
 * std::exception, the error is logged and shown in a label on the page, and the constructor still
 * completes.
 */
#include "settings_ui/account_page.h"

#include "core/logging.h"
#include "settings_ui/account_section.h"

#include <QLabel>
#include <QVBoxLayout>

namespace glimbrel::settings_ui {

QWidget* build_account_section(QWidget* dialog) {
    return new AccountSection(dialog);
}

AccountPage::AccountPage(QWidget* dialog, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    try {
        // The panel is created with `dialog` as its parent, and addWidget() then reparents it to
        // this page, which owns it from there on.
        layout->addWidget(build_account_section(dialog));
        return;
    } catch (const std::exception& e) {
        log::get("glimbrel.settings_dialog")
            ->error("Failed to build account section: {}", log::describe(e));
        auto* label = new QLabel(this);
        label->setObjectName("account_error");
        label->setWordWrap(true);
        label->setTextFormat(Qt::RichText);
        label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        label->setStyleSheet("background: #1e1e1e; padding: 24px;");
        // The label renders rich text, so the exception's text is escaped first; a `<` in it would
        // otherwise be read as markup.
        label->setText(
            QString("<h3 style='color: #ff6b6b;'>Account panel failed to load</h3>"
                    "<p style='color: #888;'>%1</p>"
                    "<p style='color: #888; font-size: 11px;'>Check that the credential store "
                    "(Secret Service) and the HTTP components Glimbrel needs are installed.</p>")
                .arg(QString::fromUtf8(e.what()).toHtmlEscaped()));
        layout->addWidget(label);
    }
}

} // namespace glimbrel::settings_ui
