// Global hotkeys on the real X server, pressed by xdotool from another process.
#include "hotkeys/hotkey_filter.h"
#include "platform/hotkeys.h"
#include "platform/x11/x11_backend.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

using namespace glimbrel;

namespace {

// The xdotool arguments below spell this pair as "ctrl+alt"; a press matches its grab only while
// both name the same modifiers.
constexpr unsigned CTRL_ALT = platform::MODIFIER_CONTROL | platform::MODIFIER_ALT;

// Returns once xdotool has exited. The press still has to come in through the event loop, so
// callers go on with QTRY_COMPARE or a wait. A failed check here leaves only this helper, not the
// test that called it.
void xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
}

} // namespace

class TestX11Hotkeys : public QObject {
    Q_OBJECT

    std::unique_ptr<platform::GlobalHotkeys> hotkeys_;
    // Built on a reference to hotkeys_ and declared after it, so that it is destroyed first.
    std::unique_ptr<hotkeys::HotkeyFilter> filter_;
    QList<int> pressed_;

  private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        hotkeys_ = platform::create_global_hotkeys();
        QVERIFY(hotkeys_->available());
        filter_ = std::make_unique<hotkeys::HotkeyFilter>(*hotkeys_, [this](int id) {
            pressed_ << id;
            if (id == 99)
                throw std::runtime_error("a failing handler");
        });
        qApp->installNativeEventFilter(filter_.get());
    }
    void init() { pressed_.clear(); }
    void cleanupTestCase() { qApp->removeNativeEventFilter(filter_.get()); }

    void press_reaches_the_callback_with_any_lock_state() {
        QVERIFY(!hotkeys_->register_hotkey(1, CTRL_ALT, '5'));
        QVERIFY(!hotkeys_->register_hotkey(3, CTRL_ALT | platform::MODIFIER_SHIFT, 0xBD)); // minus
        xdotool({"key", "ctrl+alt+5"});
        QTRY_COMPARE(pressed_, QList<int>{1});
        xdotool({"key", "ctrl+alt+shift+minus"});
        QTRY_COMPARE(pressed_, (QList<int>{1, 3}));
        // Another modifier set is another combination.
        xdotool({"key", "ctrl+alt+shift+5"});
        xdotool({"key", "ctrl+5"});
        // Only waiting can show that nothing arrives: a wrong press gets 200 ms to reach the
        // filter.
        QTest::qWait(200);
        QCOMPARE(pressed_, (QList<int>{1, 3}));

        // X reports the lock keys as modifiers, and a grab matches an exact modifier set. With
        // both locks off at the start, the first press comes with Num Lock on and the second with
        // both on.
        xdotool({"key", "Num_Lock"});
        xdotool({"key", "ctrl+alt+5"});
        xdotool({"key", "Caps_Lock"});
        xdotool({"key", "ctrl+alt+5"});
        xdotool({"key", "Num_Lock", "Caps_Lock"});
        QTRY_COMPARE(pressed_, (QList<int>{1, 3, 1, 1}));

        hotkeys_->unregister_hotkey(1);
        hotkeys_->unregister_hotkey(1); // harmless
        xdotool({"key", "ctrl+alt+5"});
        QTest::qWait(200);
        QCOMPARE(pressed_, (QList<int>{1, 3, 1, 1}));
        hotkeys_->unregister_hotkey(3);
    }

    void a_failing_handler_does_not_escape() {
        QVERIFY(!hotkeys_->register_hotkey(99, CTRL_ALT, 'Q'));
        xdotool({"key", "ctrl+alt+q"});
        QTRY_COMPARE(pressed_, QList<int>{99});
        hotkeys_->unregister_hotkey(99);
    }

    // A second client asking for the same combination is refused with BadAccess, and
    // nothing of its attempt stays grabbed.
    void combination_held_by_another_client() {
        // X grabs belong to a connection, so a second one in this process counts as another
        // client.
        xcb_connection_t* other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        auto theirs = platform::make_x11_backend(other)->create_global_hotkeys();
        QVERIFY(!theirs->register_hotkey(7, CTRL_ALT, 'K'));

        const auto refused = hotkeys_->register_hotkey(2, CTRL_ALT, 'K');
        QVERIFY(refused);
        QVERIFY(refused->in_use);
        // 10 is BadAccess in the X protocol.
        QCOMPARE(refused->code, 10);
        QVERIFY(!hotkeys_->register_hotkey(4, CTRL_ALT, 'L'));

        // Goes before the connection it was built on is closed.
        theirs.reset();
        xcb_disconnect(other);
        // The server frees the other client's grabs once it has handled the disconnect.
        QTRY_VERIFY(!hotkeys_->register_hotkey(2, CTRL_ALT, 'K'));
        xdotool({"key", "ctrl+alt+k", "ctrl+alt+l"});
        QTRY_COMPARE(pressed_, (QList<int>{2, 4}));
        hotkeys_->unregister_hotkey(2);
        hotkeys_->unregister_hotkey(4);
    }
};

QTEST_MAIN(TestX11Hotkeys)
#include "test_x11_hotkeys.moc"
