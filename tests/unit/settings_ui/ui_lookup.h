// Finding what a user sees in the account panel and the wizard: labels and buttons by their
// text, and message boxes by their title.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

// Polls `probe` until it is true or `ms` run out.
template <typename Probe> bool wait_for(Probe probe, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!probe()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

template <typename W> W* find_with_text(QWidget* root, const QString& text) {
    for (W* widget : root->findChildren<W*>())
        if (widget->text() == text)
            return widget;
    return nullptr;
}

inline QLabel* label(QWidget* root, const QString& text) {
    return find_with_text<QLabel>(root, text);
}

inline QAbstractButton* button(QWidget* root, const QString& text) {
    return find_with_text<QAbstractButton>(root, text);
}

// A label whose text contains `part`.
inline QLabel* label_containing(QWidget* root, const QString& part) {
    for (QLabel* found : root->findChildren<QLabel*>())
        if (found->text().contains(part))
            return found;
    return nullptr;
}

// The open message box titled `title`, anywhere.
inline QMessageBox* open_box(const QString& title) {
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget);
            box && box->isVisible() && box->windowTitle() == title)
            return box;
    return nullptr;
}

inline QAbstractButton* box_button(QMessageBox* box, const QString& text) {
    for (QAbstractButton* found : box->buttons())
        if (found->text().remove('&') == text)
            return found;
    return nullptr;
}

// Every open message box is closed.
inline void close_boxes() {
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            box->close();
}
