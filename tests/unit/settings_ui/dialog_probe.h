// Finding the widgets of the settings windows the way a user sees them: by their text, or
// by the object name that carries a settings key.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWidget>

namespace glimbrel::test {

inline QAbstractButton* button(QWidget* root, const QString& text) {
    for (auto* candidate : root->findChildren<QAbstractButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

inline void click(QWidget* root, const QString& text) {
    QAbstractButton* target = button(root, text);
    QVERIFY2(target, qPrintable("no button " + text));
    target->click();
}

// The field of a form key on the visible form page (each form has its own "host").
inline QLineEdit* field(QWidget* root, const QString& key) {
    for (auto* candidate : root->findChildren<QLineEdit*>(key))
        if (candidate->isVisibleTo(root))
            return candidate;
    return nullptr;
}

// The message line under the field of `key` on the visible form page.
inline QLabel* note_of(QWidget* root, const QString& key) {
    QLineEdit* target = field(root, key);
    return target ? target->parentWidget()->findChild<QLabel*>(key + "_note") : nullptr;
}

inline void type_into(QWidget* root, const QString& key, const QString& text) {
    QLineEdit* target = field(root, key);
    QVERIFY2(target, qPrintable("no field " + key));
    target->selectAll();
    QTest::keyClicks(target, text);
    if (text.isEmpty())
        QTest::keyClick(target, Qt::Key_Delete);
}

inline QListWidget* server_list(QWidget* root) {
    return root->findChild<QListWidget*>("server_list");
}

inline QStringList server_rows(QWidget* root) {
    QStringList rows;
    for (int row = 0; row < server_list(root)->count(); ++row)
        rows << server_list(root)->item(row)->text();
    return rows;
}

// Rows that carry the active marker.
inline QList<int> marked_rows(QWidget* root) {
    QList<int> rows;
    for (int row = 0; row < server_list(root)->count(); ++row)
        if (!server_list(root)->item(row)->icon().isNull())
            rows << row;
    return rows;
}

inline void choose_type(QWidget* root, const QString& label) {
    auto* selector = root->findChild<QComboBox*>("server_type");
    QVERIFY(selector);
    const int index = selector->findText(label);
    QVERIFY2(index >= 0, qPrintable("no type " + label));
    selector->setCurrentIndex(index);
}

} // namespace glimbrel::test
