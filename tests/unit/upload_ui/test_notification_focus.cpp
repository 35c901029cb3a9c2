/*
 * Makes a line edit the active window, shows toasts beside it and checks that typing still reaches
 * the edit. It looks from three sides: Qt's own idea of the active window, the properties the X
 * server holds for the toast, and a key sent through that server. It needs an X display and the
 * programs xprop and xdotool.
 */
#include "upload/notification_presets.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

using glimbrel::upload::ToastNotification;

namespace {

// What a window manager reads before it hands a new window the focus.
QString focus_hints(QWidget* window) {
    // If xprop cannot run, the result is empty and the checks on it fail.
    QProcess xprop;
    xprop.start("xprop",
                {"-id", QString::number(window->winId()), "WM_HINTS", "_NET_WM_USER_TIME"});
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

// QTest::keyClicks() hands events straight to a widget; this key goes to whichever window really
// has the focus.
void type_through_the_x_server(const QString& text) {
    QProcess::execute("xdotool", {"type", "--delay", "20", text});
}

} // namespace

class TestNotificationFocus : public QObject {
    Q_OBJECT

  private slots:
    void showing_toasts_keeps_the_typing_window_focused() {
        QLineEdit typing;
        typing.setWindowTitle("typing");
        typing.show();
        typing.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&typing));
        QTest::keyClicks(&typing, "ab");

        QPointer<ToastNotification> uploading = glimbrel::upload::show_uploading();
        QPointer<ToastNotification> success =
            glimbrel::upload::show_upload_success("https://x.test/a.png", 10);
        QVERIFY(QTest::qWaitForWindowExposed(success));
        QTest::qWait(400); // the slide-in has ended

        QCOMPARE(QApplication::activeWindow(), &typing);
        QCOMPARE(QApplication::focusWidget(), &typing);
        QVERIFY(!success->isActiveWindow());
        // A user time of 0 asks the window manager not to focus the window when it appears; the
        // input hint says it does not want the focus at all.
        const QString hints = focus_hints(success);
        QVERIFY2(hints.contains("accepts input or input focus: False"), qPrintable(hints));
        QVERIFY2(hints.contains("_NET_WM_USER_TIME(CARDINAL) = 0"), qPrintable(hints));
        type_through_the_x_server("c");
        QTRY_COMPARE(typing.text(), QString("abc"));

        // Clicking a toast away does not hand the focus to it either.
        QTest::mouseClick(success, Qt::LeftButton);
        QTRY_VERIFY(!success);
        QCOMPARE(QApplication::activeWindow(), &typing);
        // Its display time is far longer than this test, and no cleanup() removes it here.
        delete uploading;
    }
};

QTEST_MAIN(TestNotificationFocus)
#include "test_notification_focus.moc"
