// The loader's choice of backend on the real X server and without a display, and what the
// null backend offers.
#include "platform/current_backend.h"
#include "platform/qt_glue.h"
#include "platform/x11/x11_backend.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

using namespace glimbrel;

namespace {

constexpr unsigned CTRL_ALT = platform::MODIFIER_CONTROL | platform::MODIFIER_ALT;

} // namespace

// The choice tests hand a display and a requested name straight to choose_backend, so they need no
// GLIMBREL_PLATFORM in the environment. Only process_runs_on_x11 goes through the process-wide
// backend and its free functions. The hotkey tests share one X server, so each takes its own
// letter: J there, M for the null backend.
class TestBackendLoader : public QObject {
    Q_OBJECT

  private slots:
    // A failed check here makes Qt Test skip the test functions. Without a native display the "X
    // connection" rows would pass null and silently test the same case as the "no display" rows.
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(platform::native_display());
    }

    void choice_data() {
        QTest::addColumn<bool>("display");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("note");
        // Each row that ends on the null backend expects this text after the reason; the x11 rows
        // must not have it.
        const QString limits = ": screen grabs and global hotkeys are unavailable";
        QTest::newRow("X connection")
            << true << ""
            << "x11" << false << "platform backend: x11 (an X connection is open)";
        QTest::newRow("X connection, x11 asked for")
            << true << "x11"
            << "x11" << false << "platform backend: x11 (GLIMBREL_PLATFORM=x11)";
        // The request is met and still warns, because the null backend loses features. An x11
        // choice warns only when another backend was asked for.
        QTest::newRow("X connection, null asked for")
            << true << "null"
            << "null" << true << "platform backend: null (GLIMBREL_PLATFORM=null)" + limits;
        // A name that cannot be used is not fatal. The note first says why the request was dropped
        // and then, after a semicolon, why the fallback was taken.
        QTest::newRow("X connection, unknown name")
            << true << "quartz"
            << "x11" << true
            << "platform backend: x11 (GLIMBREL_PLATFORM=quartz names no backend (known: "
               "wayland, x11, null); an X connection is open)";
        // A known name that cannot run gets a shorter reason than an unknown one. This row counts
        // on a session that is not marked as Wayland.
        QTest::newRow("X connection, wayland asked for")
            << true << "wayland"
            << "x11" << true
            << "platform backend: x11 (GLIMBREL_PLATFORM=wayland cannot run; an X connection "
               "is open)";
        // With nothing to run on, the note gives the reason against each real backend, Wayland
        // first and then X11.
        const QString neither = "the session is not a Wayland session, there is no X connection";
        QTest::newRow("no display")
            << false << ""
            << "null" << true << "platform backend: null (" + neither + ")" + limits;
        QTest::newRow("no display, x11 asked for")
            << false << "x11"
            << "null" << true
            << "platform backend: null (GLIMBREL_PLATFORM=x11 cannot run; " + neither + ")" +
                   limits;
    }
    void choice() {
        QFETCH(bool, display);
        QFETCH(QString, requested);
        // A null pointer plays the part of the missing display, while the application itself stays
        // connected to the X server. An empty name means that nothing was requested.
        const auto choice = platform::choose_backend(display ? platform::native_display() : nullptr,
                                                     requested.toStdString());
        // QVERIFY leaves the function when it fails, so the backend is not dereferenced below if
        // there is none.
        QVERIFY(choice.backend);
        QTEST(QString(choice.backend->name()), "backend");
        QTEST(choice.warning, "warning");
        QTEST(QString::fromStdString(choice.note), "note");
    }

    // Under Wayland the toolkit may run on Xwayland, whose root window shows no Wayland
    // window: the session's kind decides, not the toolkit's display.
    void wayland_session_wins_over_xwayland() {
        qputenv("XDG_SESSION_TYPE", "wayland");
        const auto choice = platform::choose_backend(platform::native_display(), "");
        // The variable belongs to the whole process and a failing check returns early, so it goes
        // before the checks; otherwise later tests would also see a Wayland session.
        qunsetenv("XDG_SESSION_TYPE");
        QCOMPARE(QString(choice.backend->name()), "wayland");
        QVERIFY(QString::fromStdString(choice.note)
                    .startsWith("platform backend: wayland (the session is a Wayland session)"));
    }

    // The test session sets no GLIMBREL_PLATFORM: the process runs on the X11 backend, and
    // the free functions grab and register through it.
    void process_runs_on_x11() {
        // A value here would steer the choice, and the x11 result below would no longer show the
        // default.
        QVERIFY(qgetenv(platform::BACKEND_VARIABLE).isEmpty());
        QCOMPARE(QString(platform::current_backend().backend->name()), "x11");
        // The area starts at 10, 20 and is 30 wide and 40 high; the grabbed picture must come back
        // in exactly that size.
        const auto raw = platform::grab_desktop({10, 20, 30, 40}, {{0, 0, 1920, 1080}});
        QVERIFY(raw);
        QCOMPARE(raw->width, 30);
        QCOMPARE(raw->height, 40);
        auto hotkeys = platform::create_global_hotkeys();
        QVERIFY(hotkeys->available());
        // register_hotkey returns an error or nothing, so an empty result is success. The hotkeys
        // object has to live until the second client has tried the same keys.
        QVERIFY(!hotkeys->register_hotkey(1, CTRL_ALT, 'J'));
        // Held: another client is refused the combination.
        xcb_connection_t* other = xcb_connect(nullptr, nullptr);
        // xcb_connect returns a connection object even when it fails, so only this call tells
        // whether it worked.
        QVERIFY(!xcb_connection_has_error(other));
        // It takes a second connection because X refuses a key grab only when another client holds
        // it. The temporary backend and hotkeys are gone at the end of this statement, before the
        // connection is closed.
        const auto refused =
            platform::make_x11_backend(other)->create_global_hotkeys()->register_hotkey(2, CTRL_ALT,
                                                                                        'J');
        QVERIFY(refused && refused->in_use);
        xcb_disconnect(other);
    }

    // Everything reports "unavailable", nothing is grabbed on the display, nothing fails.
    void null_backend_offers_nothing() {
        const auto choice = platform::choose_backend(platform::native_display(), "null");
        const platform::Backend& null = *choice.backend;
        auto hotkeys = null.create_global_hotkeys();
        QVERIFY(!hotkeys->available());
        const auto error = hotkeys->register_hotkey(1, CTRL_ALT, 'M');
        QVERIFY(error);
        QVERIFY(!error->in_use);
        // Registration of this id has just failed; unregistering it must do no harm.
        hotkeys->unregister_hotkey(1);
        QVERIFY(!null.grab_desktop({0, 0, 100, 100}, {{0, 0, 1920, 1080}}));

        QWindow window;
        window.setGeometry(100, 100, 50, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!null.window_origin(window.winId()));
        // The X11 backend finds the origin of the same window, so the empty answer above comes
        // from the null backend and not from a window the server does not know.
        QVERIFY(
            platform::make_x11_backend(platform::native_display())->window_origin(window.winId()));
        QVERIFY(!null.capture_exclusion_available());
        QVERIFY(!null.exclude_from_capture(window.winId()));

        // The combination is free for anyone else.
        auto x11 = platform::make_x11_backend(platform::native_display())->create_global_hotkeys();
        QVERIFY(!x11->register_hotkey(3, CTRL_ALT, 'M'));
    }
};

// The tests need a GUI application, for the xcb platform and for the QWindow.
QTEST_MAIN(TestBackendLoader)
#include "test_backend_loader.moc"
