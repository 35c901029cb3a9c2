// The see-through windows on a real X server, with and without a compositing manager: the
// pixels a user sees at the toast's and floating tooltip's rounded corners, a Qt tooltip
// outside the editor, and the floating tooltip while the toolbar's menu is open.
#include "editor/editor_window.h"
#include "editor/floating_tooltip.h"
#include "editor/toolbar.h"
#include "editor/tooltip_manager.h"
#include "editor/tooltip_style.h"
#include "screen_pixels.h"
#include "upload/notification.h"
#include "widgets/see_through_window.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <memory>

using glimbrel::editor::AnnotationToolbar;
using glimbrel::editor::FloatingToolTip;
using glimbrel::upload::ToastNotification;

namespace {

// A mid grey stands apart from both a corner left black and one left white, and from the toast's
// dark body.
const QColor BACKDROP(128, 128, 128);

// A compositing manager for the length of a test.
class Compositor {
  public:
    // A started process is not enough: the constructor also waits until the program itself sees
    // that translucent windows blend. A constructor cannot fail a test, so a missing xcompmgr or a
    // timeout leaves _running false, and each test must check running().
    Compositor() {
        _process.start("xcompmgr", {});
        _running =
            _process.waitForStarted(5000) &&
            QTest::qWaitFor([] { return glimbrel::widgets::translucent_windows_blend(); }, 5000);
    }
    // Waiting for the process and then for blending to end lets the next test, or the next round
    // of a loop, begin without a compositor.
    ~Compositor() {
        _process.terminate();
        _process.waitForFinished(5000);
        // Best effort: a compositor that lingers only slows the next test's first check.
        (void)QTest::qWaitFor([] { return !glimbrel::widgets::translucent_windows_blend(); }, 5000);
    }
    bool running() const { return _running; }

  private:
    QProcess _process;
    bool _running = false;
};

using glimbrel::test::describe;
using glimbrel::test::near;
using glimbrel::test::on_screen;

// The top-bar button that screen readers hear as `name`.
QPushButton* top_bar_button(QWidget& editor, const QString& name) {
    for (QPushButton* button : editor.findChildren<QPushButton*>())
        if (button->accessibleName() == name)
            return button;
    return nullptr;
}

// Moves the real X pointer, so enter, leave and hover reach the widgets through the server as they
// do for a user. The call blocks until xdotool exits, but the resulting events arrive later, which
// is why callers poll afterwards. The exit status is not looked at.
void xdotool(const QStringList& arguments) {
    QProcess::execute("xdotool", arguments);
}

} // namespace

// The tests read real screen pixels and move the one real pointer, so they depend on what else is
// on the screen. Each that needs a compositor starts its own and ends it on return.
class TestSeeThroughLook : public QObject {
    Q_OBJECT

  private slots:
    // A plain window over the whole primary screen gives every see-through pixel a known colour.
    // It has to be exposed before a test reads the screen.
    void initTestCase() {
        _backdrop = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        _backdrop->setAutoFillBackground(true);
        QPalette palette = _backdrop->palette();
        palette.setColor(QPalette::Window, BACKDROP);
        _backdrop->setPalette(palette);
        _backdrop->setGeometry(QGuiApplication::primaryScreen()->geometry());
        _backdrop->show();
        QVERIFY(QTest::qWaitForWindowExposed(_backdrop.get()));
        // The rows without a compositor mean nothing if one is already running, so the whole run
        // stops here in that case.
        QVERIFY(!glimbrel::widgets::translucent_windows_blend());
    }
    // Qt Test runs this after each test function and each data row, so no floating tooltip carries
    // over to the next.
    void cleanup() { glimbrel::editor::cleanup_tooltips(); }
    void cleanupTestCase() { _backdrop.reset(); }

    void toast_corners_show_the_desktop_data() {
        QTest::addColumn<bool>("compositing");
        QTest::newRow("no compositor") << false;
        QTest::newRow("compositor") << true;
    }
    void toast_corners_show_the_desktop() {
        QFETCH(bool, compositing);
        std::unique_ptr<Compositor> compositor;
        if (compositing) {
            compositor = std::make_unique<Compositor>();
            QVERIFY(compositor->running());
        }
        // The toast deletes itself when closed. QPointer then turns null, which the last check of
        // this test waits for; a plain pointer would dangle.
        QPointer<ToastNotification> toast = new ToastNotification("Saved", "a.png");
        toast->show_animated();
        QVERIFY(QTest::qWaitForWindowExposed(toast));
        QTest::qWait(600); // slid in, drawn, composited
        // One pixel in from the window's corner lies inside its rectangle but outside the rounded
        // outline, so the backdrop must show there.
        const QPoint corner = toast->pos() + QPoint(1, 1);
        QVERIFY2(near(on_screen(corner), BACKDROP), qPrintable(describe(on_screen(corner))));
        // Eight pixels in at half height is past the rounding and on the body. Its grey must be
        // below 60, well under the backdrop's 128, which proves that the toast was drawn at all.
        const QColor body = on_screen(toast->pos() + QPoint(8, toast->height() / 2));
        QVERIFY2(qGray(body.rgb()) < 60, qPrintable(describe(body)));
        toast->close();
        QTRY_VERIFY(!toast);
    }

    // The panel is made anew when a compositor starts or stops between two tooltips.
    void tooltip_corners_follow_the_compositor() {
        // Shows the tooltip, reads one corner and one body pixel, and hides it again. QVERIFY
        // cannot be used in a lambda that returns a value, so a tooltip that is never exposed
        // yields two default colours for the caller's checks.
        const auto show_and_read = [] {
            // Asked for on every call instead of being kept, because the panel may have been
            // replaced since the last one.
            FloatingToolTip* tip = FloatingToolTip::instance();
            tip->set_content("Rectangle", "R", "Draw rectangles.");
            tip->show_at(QPoint(400, 400), 36);
            if (!QTest::qWaitForWindowExposed(tip))
                return std::pair<QColor, QColor>{};
            QTest::qWait(300);
            const QColor corner = on_screen(tip->pos() + QPoint(1, 1));
            const QPointF inside = tip->body_rect().center();
            const QColor body = on_screen(tip->pos() + inside.toPoint() + QPoint(-30, 0));
            tip->hide();
            return std::pair{corner, body};
        };
        // The compositor lives until the end of the loop body, so the states run plain, blended,
        // plain, blended. The second round is what covers a compositor that has stopped.
        for (int round = 0; round < 2; ++round) {
            const auto [plain_corner, plain_body] = show_and_read();
            QVERIFY2(near(plain_corner, BACKDROP), qPrintable(describe(plain_corner)));
            QVERIFY2(near(plain_body, glimbrel::editor::TT_BG), qPrintable(describe(plain_body)));
            Compositor compositor;
            QVERIFY(compositor.running());
            const auto [blended_corner, blended_body] = show_and_read();
            QVERIFY2(near(blended_corner, BACKDROP), qPrintable(describe(blended_corner)));
            QVERIFY2(near(blended_body, glimbrel::editor::TT_BG),
                     qPrintable(describe(blended_body)));
        }
    }

    // The tray icon's tooltip is a Qt tooltip outside every editor: it shows its text.
    void the_tray_tooltip_shows_its_text() {
        qApp->setStyleSheet(glimbrel::editor::TOOLTIP_STYLE);
        _backdrop->hide(); // it would cover the tray
        QPixmap square(22, 22);
        square.fill(Qt::darkGreen);
        QSystemTrayIcon tray{QIcon(square)};
        tray.setToolTip(QString::fromUtf8("Glimbrel v2.1.5 — Ctrl+Alt+5 / 6 / 7"));
        tray.show();
        // Docked: the tray host has moved the icon off the origin.
        QTRY_VERIFY_WITH_TIMEOUT(tray.geometry().isValid() && !tray.geometry().topLeft().isNull(),
                                 5000);
        const QPoint centre = tray.geometry().center();
        xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
        // A second small move gives the icon a motion event while the pointer is already inside
        // it.
        xdotool({"mousemove_relative", "1", "1"});
        QWidget* tip = nullptr;
        // QTipLabel is Qt's private tooltip class, so it can only be found by its class name. The
        // assignment sits inside the polled condition: the search runs again on each try, and tip
        // holds the window once one is visible.
        QTRY_VERIFY_WITH_TIMEOUT((tip =
                                      [] {
                                          for (QWidget* window : QApplication::topLevelWidgets())
                                              if (window->inherits("QTipLabel") &&
                                                  window->isVisible())
                                                  return window;
                                          return static_cast<QWidget*>(nullptr);
                                      }()),
                                 5000);
        QVERIFY(QTest::qWaitForWindowExposed(tip));
        QTest::qWait(200);
        // Grabbed from the screen rather than from the widget, so the picture holds what the X
        // server really shows.
        const QImage seen = QGuiApplication::primaryScreen()
                                ->grabWindow(0, tip->x(), tip->y(), tip->width(), tip->height())
                                .toImage();
        // Counts pixels on either side of grey 160. A black box fails because light pixels must
        // outnumber dark ones, and an empty light box fails because the text has to supply more
        // than 20 dark ones.
        int light = 0;
        int dark = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                (qGray(seen.pixel(x, y)) > 160 ? light : dark) += 1;
        QVERIFY2(light > dark && dark > 20,
                 qPrintable(QString("%1 light, %2 dark").arg(light).arg(dark)));
        // Undoes what this test changed for the others: the pointer's place, the application-wide
        // style sheet and the hidden backdrop, which must be exposed again before the next test
        // reads pixels.
        xdotool({"mousemove", "5", "5"});
        QToolTip::hideText();
        qApp->setStyleSheet({});
        _backdrop->show();
        QVERIFY(QTest::qWaitForWindowExposed(_backdrop.get()));
    }

    // Over a compositor the editor's own Qt tooltips leave the screen as it was.
    void qt_tooltips_in_the_editor_are_invisible() {
        qApp->setStyleSheet(glimbrel::editor::TOOLTIP_STYLE);
        // Declared before the editor, so it is destroyed after it and the editor never outlives
        // the compositing it was shown under.
        Compositor compositor;
        QVERIFY(compositor.running());
        glimbrel::editor::EditorWindow editor(QPixmap(300, 200));
        editor.move(100, 100);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QPushButton* undo = top_bar_button(editor, "Undo");
        QVERIFY(undo);
        QTest::qWait(300);
        const QPoint at = undo->mapToGlobal(QPoint(5, 5));
        // The area starts at the point handed to showText and reaches right and down, where Qt
        // places the tooltip.
        const QRect area(at, QSize(200, 60));
        const auto seen = [&] {
            return QGuiApplication::primaryScreen()
                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                .toImage();
        };
        const QImage before = seen();
        QToolTip::showText(at, "Undo (Ctrl+Z)", undo);
        // Qt must believe that the tooltip is showing; otherwise two equal pictures would prove
        // nothing.
        QTRY_VERIFY(QToolTip::isVisible());
        QTest::qWait(300);
        // The comparison is exact, so anything else that repaints within the area between the two
        // grabs would fail it too. The waits before each grab let drawing settle.
        QCOMPARE(seen(), before);
        QToolTip::hideText();
        qApp->setStyleSheet({});
    }

    // The glyph-only top-bar buttons are named by the floating tooltip, as the toolbar's
    // are, with a compositor or without one; Qt's own box never shows.
    void resting_on_a_top_bar_button_shows_the_floating_tooltip_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("composited");
        QTest::newRow("undo") << "Undo"
                              << "Ctrl+Z" << false;
        QTest::newRow("redo") << "Redo"
                              << "Ctrl+Y" << false;
        // This button has no shortcut, and the tooltip must then report an empty one.
        QTest::newRow("add image") << "Add Image"
                                   << "" << false;
        QTest::newRow("undo, composited") << "Undo"
                                          << "Ctrl+Z" << true;
    }
    void resting_on_a_top_bar_button_shows_the_floating_tooltip() {
        QFETCH(QString, label);
        QFETCH(QString, shortcut);
        QFETCH(bool, composited);
        std::unique_ptr<Compositor> compositor;
        if (composited) {
            compositor = std::make_unique<Compositor>();
            QVERIFY(compositor->running());
        }
        qApp->setStyleSheet(glimbrel::editor::TOOLTIP_STYLE);
        glimbrel::editor::EditorWindow editor(QPixmap(300, 200));
        editor.move(100, 100);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Qt shows its tooltips only in the active window.
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QPushButton* button = top_bar_button(editor, label);
        QVERIFY(button);
        const QPoint centre = button->mapToGlobal(button->rect().center());
        xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
        // current() may be null until a first tooltip exists, hence the test before isVisible().
        QTRY_VERIFY_WITH_TIMEOUT(
            FloatingToolTip::current() && FloatingToolTip::current()->isVisible(), 3000);
        QCOMPARE(FloatingToolTip::current()->label(), label);
        QCOMPARE(FloatingToolTip::current()->shortcut(), shortcut);
        QVERIFY(!QToolTip::isVisible());
        // The editor stands at (100, 100), so the screen's origin is outside it and the button
        // gets its leave event.
        xdotool({"mousemove", "0", "0"});
        QTRY_VERIFY(!FloatingToolTip::current()->isVisible());
        qApp->setStyleSheet({});
    }

    // The open menu grabs the pointer: its button hears no leave event meanwhile.
    void the_menu_hides_the_floating_tooltip() {
        AnnotationToolbar bar;
        bar.move(100, 300);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QPushButton* menu_button = nullptr;
        for (QPushButton* button : bar.findChildren<QPushButton*>())
            if (button->menu())
                menu_button = button;
        QVERIFY(menu_button);
        const QPoint centre = menu_button->mapToGlobal(menu_button->rect().center());
        xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
        QTRY_VERIFY_WITH_TIMEOUT(
            FloatingToolTip::current() && FloatingToolTip::current()->isVisible(), 3000);
        QCOMPARE(FloatingToolTip::current()->label(), QString("Menu"));

        // Both flags are sticky: they record what was seen at any tick, since the menu has closed
        // again by the time they are checked.
        bool menu_seen = false;
        bool tip_with_menu = false;
        QTimer watch;
        watch.setInterval(50);
        int ticks_open = 0;
        // Samples every 50 ms while the menu is open and closes it at the twelfth such tick, after
        // roughly 600 ms. Ticks before the menu opens do not count. The tooltip must be gone by
        // the first tick that finds the menu open, as a single sighting sets tip_with_menu.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!bar.menu()->isVisible())
                return;
            menu_seen = true;
            tip_with_menu |= FloatingToolTip::current() && FloatingToolTip::current()->isVisible();
            if (++ticks_open == 12)
                bar.menu()->close();
        });
        watch.start();
        xdotool({"click", "1"});
        // menu_seen is needed because the menu is also invisible before the click takes effect.
        QTRY_VERIFY_WITH_TIMEOUT(menu_seen && !bar.menu()->isVisible(), 5000);
        QVERIFY(!tip_with_menu);
        // The pointer left while the menu was open.
        xdotool({"mousemove", "5", "5"});
        // Leaves time for a delayed tooltip to appear, so the check below also catches one that
        // comes back after the menu has closed.
        QTest::qWait(700);
        QVERIFY(!FloatingToolTip::current() || !FloatingToolTip::current()->isVisible());
    }

  private:
    // Shared by all tests, created in initTestCase and released in cleanupTestCase; a test that
    // hides it must show it again.
    std::unique_ptr<QWidget> _backdrop;
};

QTEST_MAIN(TestSeeThroughLook)
#include "test_see_through_look.moc"
