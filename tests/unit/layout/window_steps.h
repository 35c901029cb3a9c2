// Opening windows and pressing their buttons as a user does, for the tests that look at
// every window.
#pragma once

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

// The visible button that reads `text`, or null.
inline QPushButton* visible_button(const QWidget* window, const QString& text) {
    for (QPushButton* found : window->findChildren<QPushButton*>())
        if (found->text() == text && found->isVisible())
            return found;
    return nullptr;
}

inline void click(const QWidget* window, const QString& text) {
    QPushButton* target = visible_button(window, text);
    QVERIFY2(target, qPrintable("no button " + text));
    QTest::mouseClick(target, Qt::LeftButton);
}

// Shown, exposed and without the pointer over it, so that no hover colour shows.
inline void present(QWidget& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomLeft());
    QTest::qWait(100);
}
