// Each onboarding window as painted on the X server, against its reviewed reference image.
#include "onboarding/shortcuts_dialog.h"
#include "onboarding/tutorial_palette.h"
#include "onboarding/tutorial_window.h"
#include "onboarding/welcome_splash.h"

#include "reference_image.h"
#include "test_profile.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTest>

using namespace glimbrel::onboarding;

class TestOnboardingLook : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;

    // Shown, exposed and without the pointer over it, so that no hover colour shows.
    static void present(QWidget& window) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomLeft());
        QTest::qWait(100);
    }

  private slots:
    void initTestCase() {
        use_program_fonts();
        // A steady text cursor: a blinking one would make the pictures differ.
        QApplication::setCursorFlashTime(0);
    }

    void splash() {
        WelcomeSplash splash;
        present(splash);
        QCOMPARE(compare_with_reference(splash.grab().toImage(), "splash"), QString());
    }

    void tutorial_page_data() {
        QTest::addColumn<int>("page");
        for (int page = 0; page < NUM_PAGES; ++page)
            QTest::addRow("page %d", page) << page;
    }
    void tutorial_page() {
        QFETCH(int, page);
        TutorialWindow window;
        present(window);
        for (int i = 0; i < page; ++i) {
            QTest::keyClick(&window, Qt::Key_Right);
            QTRY_VERIFY(!window.sliding());
        }
        QCOMPARE(window.current_page(), page);
        QCOMPARE(compare_with_reference(window.grab().toImage(), QString("tutorial-%1").arg(page)),
                 QString());
    }

    void shortcuts_dialog() {
        ShortcutsDialog dialog;
        dialog.resize(440, 580);
        present(dialog);
        QCOMPARE(compare_with_reference(dialog.grab().toImage(), "shortcuts"), QString());
    }
};

QTEST_MAIN(TestOnboardingLook)
#include "test_onboarding_look.moc"
