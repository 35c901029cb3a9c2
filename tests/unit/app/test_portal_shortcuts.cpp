// The hotkeys of a Wayland desktop whose portal offers global shortcuts, against a stand-in
// portal on the test's own session bus: what is bound with which preferred trigger, what the
// desktop assigned reaching the tray's labels and the Hotkeys page, a press, and binding anew
// on a change.
#include "app/glimbrel.h"
#include "app/hotkey_registrar.h"
#include "core/settings.h"
#include "hotkeys/hotkey_ids.h"
#include "platform/current_backend.h"
#include "settings_ui/hotkeys_page.h"
#include "test_profile.h"
#include "widgets/running_controller.h"

#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace glimbrel;

class TestPortalShortcuts : public QObject {
    Q_OBJECT

    test::TestProfile profile;
    QProcess portal;
    QStringList said;
    std::unique_ptr<app::HotkeyRegistrar> registrar;

    // The stand-in's lines so far, waiting up to 5 s for one that starts with `prefix`.
    QStringList lines_starting(const QString& prefix) {
        QStringList found;
        const bool seen = QTest::qWaitFor(
            [&] {
                said << QString(portal.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
                found = said.filter(QRegularExpression("^" + QRegularExpression::escape(prefix)));
                return !found.isEmpty();
            },
            5000);
        return seen ? found : QStringList();
    }

    void set_region_hotkey(const QString& text) {
        auto record = settings::load_settings();
        record["hotkeys"]["region"] = text.toStdString();
        settings::save_settings(record);
    }

    // Registers anew and gives the preferred trigger the stand-in was asked for the region
    // hotkey (id 1).
    QString bound_region_trigger() {
        said.clear();
        registrar->unregister_hotkeys();
        registrar->register_hotkeys();
        const QStringList bound =
            lines_starting("bind ").filter(QRegularExpression("^bind \\S+ 1 "));
        return bound.isEmpty() ? "(not bound)" : bound.last().section(' ', 3);
    }

  private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariable("XDG_SESSION_TYPE") == "wayland", "run as a Wayland session");
        portal.start(SHORTCUTS_PORTAL, {});
        QVERIFY(!lines_starting("ready").isEmpty());
        QCOMPARE(QString(platform::current_backend().backend->name()), "wayland");
        registrar = std::make_unique<app::HotkeyRegistrar>();
    }

    void cleanupTestCase() {
        registrar.reset();
        portal.closeWriteChannel();
        portal.waitForFinished(5000);
    }

    // Every hotkey is offered to the desktop, with its combination as preferred trigger (one
    // without a default goes without one); the labels show what the desktop assigned once it
    // answers.
    void binds_and_shows_what_the_desktop_assigned() {
        QSignalSpy registered(registrar.get(), &app::HotkeyRegistrar::registered);
        registrar->register_hotkeys();
        QVERIFY(registrar->available());
        const QStringList bound = lines_starting("bind ");
        QCOMPARE(bound.size(), int(hotkeys::HOTKEYS.size()));
        QVERIFY(bound.filter(" 1 CTRL+ALT+5").size() == 1);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !registered.isEmpty() &&
                       registered.last()[0].value<QHash<int, QString>>().value(
                           hotkeys::HOTKEY_REGION) == "Desk+CTRL+ALT+5";
            },
            5000));
    }

    void a_press_of_the_desktop_reaches_the_program() {
        QSignalSpy pressed(registrar.get(), &app::HotkeyRegistrar::pressed);
        portal.write("activate 2\n");
        QVERIFY(pressed.wait(5000));
        QCOMPARE(pressed[0][0].toInt(), hotkeys::HOTKEY_FULLSCREEN);
    }

    // A changed combination is bound in a new session, the old one is closed, and the new
    // session's presses arrive.
    void a_change_binds_anew() {
        const QString first_session = lines_starting("bind ").last().section(' ', 1, 1);
        set_region_hotkey("Ctrl+Shift+F9");
        QCOMPARE(bound_region_trigger(), "CTRL+SHIFT+F9");
        QVERIFY(!lines_starting("closed " + first_session).isEmpty());
        const QString second_session = lines_starting("bind ").last().section(' ', 1, 1);
        QVERIFY(second_session != first_session);
        QSignalSpy pressed(registrar.get(), &app::HotkeyRegistrar::pressed);
        portal.write("activate 1\n");
        QVERIFY(pressed.wait(5000));
        QCOMPARE(pressed.size(), 1);
    }

    // The combinations as the portal writes preferred triggers; a key it has no name for
    // leaves the choice to the desktop.
    void preferred_triggers_data() {
        QTest::addColumn<QString>("hotkey");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("digit") << "Ctrl+Alt+5"
                               << "CTRL+ALT+5";
        QTest::newRow("letter") << "Ctrl+Shift+A"
                                << "CTRL+SHIFT+a";
        QTest::newRow("function key, Win") << "Win+F12"
                                           << "LOGO+F12";
        QTest::newRow("Print") << "Alt+PrintScreen"
                               << "ALT+Print";
        QTest::newRow("no name for the key") << "Ctrl+Alt+Home"
                                             << "";
    }
    void preferred_triggers() {
        QFETCH(QString, hotkey);
        set_region_hotkey(hotkey);
        QTEST(bound_region_trigger(), "trigger");
    }

    // The Hotkeys page tells, under each recorded combination, what the desktop gave it.
    void hotkeys_page_shows_what_the_desktop_assigned() {
        registrar.reset();
        set_region_hotkey("Ctrl+Alt+5");
        app::Glimbrel controller(qApp);
        qApp->setProperty(widgets::CONTROLLER_PROPERTY, QVariant::fromValue<QObject*>(&controller));
        QTRY_VERIFY(!controller.desktop_assigned_hotkeys().isEmpty());
        settings_ui::HotkeysPage page(settings::load_settings());
        QStringList notes;
        for (const QLabel* label : page.findChildren<QLabel*>())
            if (label->text().startsWith("The desktop assigned"))
                notes << label->text();
        QCOMPARE(notes.size(), 6);
        QCOMPARE(notes[0], "The desktop assigned: Desk+CTRL+ALT+5");
        qApp->setProperty(widgets::CONTROLLER_PROPERTY, QVariant());
    }
};

QTEST_MAIN(TestPortalShortcuts)
#include "test_portal_shortcuts.moc"
