/*
 * Pairs each wrapped field with a hidden label and keeps the pairs in a hash, through which show()
 * and clear() find the label. The label's visibility and the field's "invalid" property change
 * together.
 */
#include "settings_ui/field_notes.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace glimbrel::settings_ui {

QWidget* FieldNotes::wrap(QLineEdit* field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    field->setParent(box);
    layout->addWidget(field);
    auto* note = new QLabel(box);
    note->setObjectName(field->objectName() + "_note");
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #ff3b30; font-size: 11px;"));
    note->hide();
    layout->addWidget(note);
    notes_.insert(field, note);
    // textEdited fires for typing but not for setText(). The lambda uses this object, so it must
    // live as long as the wrapped fields can be edited.
    QObject::connect(field, &QLineEdit::textEdited, note, [this, field, note] {
        note->hide();
        mark(field, false);
    });
    return box;
}

void FieldNotes::show(QLineEdit* field, const QString& text) {
    // A field that was never wrapped yields null and is ignored.
    QLabel* note = notes_.value(field);
    if (!note)
        return;
    note->setText(text);
    note->show();
    mark(field, true);
    // After several calls in a row, the last field shown holds the focus.
    field->setFocus(Qt::OtherFocusReason);
}

void FieldNotes::clear() {
    for (auto it = notes_.begin(); it != notes_.end(); ++it) {
        it.value()->hide();
        mark(it.key(), false);
    }
}

void FieldNotes::mark(QLineEdit* field, bool invalid) {
    field->setProperty("invalid", invalid);
    // Style rules on a property are evaluated when polishing, so the border would stay unchanged
    // without this pair.
    field->style()->unpolish(field);
    field->style()->polish(field);
}

} // namespace glimbrel::settings_ui
