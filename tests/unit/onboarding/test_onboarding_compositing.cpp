// Frameless see-through windows with and without a compositing manager, on an X server of
// this test's own: translucent with a shadow where one runs, opaque and cut to the card's
// outline where none does (no black corners either way).
#include "onboarding/welcome_splash.h"
#include "platform/compositor.h"
#include "platform/qt_glue.h"
#include "screen_pixels.h"

#include "private_display.h"
#include "reference_image.h"
#include "test_profile.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QScreen>
#include <QTest>

using glimbrel::onboarding::WelcomeSplash;

namespace {

const QColor ROOT(48, 96, 160);
constexpr int MARGIN = 12; // between the window's edge and the card

std::unique_ptr<PrivateDisplay> display;

using glimbrel::test::describe;
using glimbrel::test::near;
using glimbrel::test::on_screen;

} // namespace

class TestOnboardingCompositing : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;

  private slots:
    void initTestCase() {
        if (!display->running())
            QSKIP("no Xvfb of our own");
        use_program_fonts();
        QApplication::setCursorFlashTime(0);
    }

    void opaque_and_shaped_without_a_compositor() {
        QVERIFY(!glimbrel::platform::compositing_active(glimbrel::platform::native_display()));
        WelcomeSplash splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QTest::qWait(200);
        QVERIFY(!splash.testAttribute(Qt::WA_TranslucentBackground));
        const QRect card = splash.rect().adjusted(MARGIN, MARGIN, -MARGIN, -MARGIN);
        QCOMPARE(splash.mask().boundingRect(), card);
        QVERIFY(!splash.mask().contains(card.topLeft()));
        QVERIFY(splash.mask().contains(card.center()));

        const QPoint origin = splash.pos();
        const QColor corner = on_screen(origin + card.topLeft() + QPoint(1, 1));
        QVERIFY2(near(corner, ROOT), qPrintable(describe(corner)));
        const QColor margin = on_screen(origin + QPoint(3, 300));
        QVERIFY2(near(margin, ROOT), qPrintable(describe(margin)));
        const QColor inside = on_screen(origin + QPoint(MARGIN + 20, 300));
        QVERIFY2(near(inside, QColor(0x17, 0x18, 0x1C)), qPrintable(describe(inside)));
    }

    void translucent_with_a_shadow_under_a_compositor() {
        QVERIFY(display->start_compositor());
        QTRY_VERIFY_WITH_TIMEOUT(
            glimbrel::platform::compositing_active(glimbrel::platform::native_display()), 5000);
        WelcomeSplash splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QTest::qWait(500);
        QVERIFY(splash.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(splash.mask().isEmpty());
        QVERIFY(splash.findChild<QGraphicsDropShadowEffect*>());
        QCOMPARE(compare_with_reference(splash.grab().toImage(), "splash-translucent"), QString());

        // The desktop as the compositor paints it, away from the splash.
        const QColor desktop = on_screen(QPoint(2, 2));
        const QPoint origin = splash.pos();
        const QColor corner = on_screen(origin + QPoint(1, 1));
        QVERIFY2(near(corner, desktop), qPrintable(describe(corner) + " on " + describe(desktop)));
        // Under the card's lower edge the shadow darkens the desktop, never to black.
        const QColor shadow = on_screen(origin + QPoint(splash.width() / 2, splash.height() - 6));
        QVERIFY2(shadow.value() < desktop.value() - 10 && shadow.value() > 20,
                 qPrintable(describe(shadow) + " on " + describe(desktop)));
        display->stop_compositor();
    }
};

int main(int argc, char** argv) {
    return exec_on_private_display<TestOnboardingCompositing>(display, ROOT.name(), "1280x800x24",
                                                              argc, argv);
}

#include "test_onboarding_compositing.moc"
