// Whether a label or message box reads its text as markup: "<b>x</b>" would show a bold
// "x", and "<img src=...>" would make it load that file.
#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

namespace glimbrel::test {

inline bool reads_markup(Qt::TextFormat format, const QString& text) {
    return format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
}

inline bool reads_markup(const QLabel* label) {
    return reads_markup(label->textFormat(), label->text());
}

inline bool reads_markup(const QMessageBox* box) {
    return reads_markup(box->textFormat(), box->text());
}

} // namespace glimbrel::test
