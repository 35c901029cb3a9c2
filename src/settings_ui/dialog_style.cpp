/*
 * Holds one dark style sheet and the helpers that make windows, buttons, dividers and message
 * boxes to go with it. set_up_window() puts the sheet on a dialog, from where Qt applies it to the
 * child widgets as well. Variants are picked by dynamic properties: make_button() sets "role", and
 * the sheet's [role=...] selectors choose the colours.
 */
#include "settings_ui/dialog_style.h"

#include "widgets/app_icon.h"
#include "widgets/control_marks.h"

#include <QDialog>
#include <QFrame>
#include <QPushButton>

namespace glimbrel::settings_ui {

QString dialog_style() {
    // Between selectors of equal weight the later rule wins, so the order counts: QLabel's #ccc
    // stands after QWidget's #ddd, and labels get #ccc. The control marks are appended last and
    // therefore win such ties. A rule moved above a broader one of the same weight would lose its
    // effect.
    return QStringLiteral(
               "QDialog { background: #1e1e1e; }"
               "QWidget { color: #ddd; font-family: 'Segoe UI'; }"
               "QLabel { color: #ccc; background: transparent; }"
               "QLineEdit, QSpinBox, QComboBox { background: #2a2a2a; color: #eee;"
               " border: 1px solid #444; border-radius: 4px; padding: 5px 8px; }"
               "QLineEdit[invalid=\"true\"] { border: 1px solid #ff3b30; }"
               "QLineEdit:read-only { color: #aaa; }"
               "QComboBox QAbstractItemView { background: #2a2a2a; color: #eee; border: 1px solid "
               "#444;"
               " selection-background-color: #0078d4; }"
               "QListWidget { background: #2a2a2a; color: #ddd; border: 1px solid #444;"
               " border-radius: 4px; }"
               "QListWidget::item { padding: 6px 4px; }"
               "QListWidget::item:selected { background: #0078d4; color: white; }"
               "QPushButton { background: #3a3a3a; color: #ddd; border: 1px solid #555;"
               " border-radius: 4px; padding: 6px 14px; }"
               "QPushButton:hover { background: #444; border: 1px solid #666; }"
               "QPushButton:disabled { color: #777; }"
               "QPushButton[role=\"primary\"] { background: #0078d4; color: white; font-weight: "
               "bold;"
               " border: 1px solid #0078d4; }"
               "QPushButton[role=\"primary\"]:hover { background: #1a8ae6; border: 1px solid "
               "#1a8ae6; }"
               "QPushButton[role=\"danger\"] { background: #3a2020; color: #ff6b6b;"
               " border: 1px solid #553333; }"
               "QGroupBox { border: 1px solid #3a3a3a; border-radius: 6px; margin-top: 16px;"
               " padding: 14px 12px 12px 12px; font-weight: bold; color: #ddd; }"
               "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }"
               "QCheckBox { color: #ddd; spacing: 8px; background: transparent; }"
               "QCheckBox::indicator { width: 16px; height: 16px; border-radius: 3px;"
               " border: 1px solid #444; background: #2a2a2a; }"
               "QCheckBox::indicator:checked { background: #0078d4; border: 1px solid #0078d4; }"
               "QScrollArea { border: none; background: transparent; }"
               "QScrollArea > QWidget > QWidget { background: transparent; }"
               "QScrollBar:vertical { background: #2a2a2a; width: 10px; margin: 0; }"
               "QScrollBar:horizontal { background: #2a2a2a; height: 10px; margin: 0; }"
               "QScrollBar::handle { background: #555; border-radius: 5px; }"
               "QScrollBar::handle:vertical { min-height: 20px; }"
               "QScrollBar::handle:horizontal { min-width: 20px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }") +
           widgets::control_marks_style();
}

void set_up_window(QDialog* dialog, const QString& title, QSize minimum) {
    dialog->setWindowTitle(title);
    dialog->setWindowIcon(widgets::get_app_icon());
    dialog->setMinimumSize(minimum);
    dialog->setStyleSheet(dialog_style());
}

QFrame* vertical_rule(QWidget* parent) {
    // Only the width is fixed; the height is left to the layout that holds the line.
    auto* rule = new QFrame(parent);
    rule->setFixedWidth(1);
    rule->setStyleSheet("background: #3a3a3a;");
    return rule;
}

// Danger, for example, becomes role="danger" and gets red text on a dark red ground. Plain sets no
// property and so keeps the base QPushButton rules.
QPushButton* make_button(const QString& text, ButtonRole role, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // The property is set before the button is first shown. Qt matches property selectors when it
    // polishes a widget, so a role changed later shows only after the style is polished again.
    if (role == ButtonRole::Primary)
        button->setProperty("role", "primary");
    else if (role == ButtonRole::Danger)
        button->setProperty("role", "danger");
    return button;
}

void show_message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                  const QString& text) {
    // With a styled window as parent the box takes on its sheet, and as a QMessageBox is a
    // QDialog, it gets the dark background too.
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // The default, Qt::AutoText, would render a text that looks like HTML as markup, so a message
    // holding "<b>" would not appear as written.
    box.setTextFormat(Qt::PlainText);
    // Blocks the caller until the box is closed, but runs an event loop meanwhile, so timers and
    // queued signals can still reach the window behind it.
    box.exec();
}

} // namespace glimbrel::settings_ui
