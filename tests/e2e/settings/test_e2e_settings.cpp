// The settings dialog with the real glimbrel under the test session's X server and tray
// host, driven by xdotool and checked from outside: tray > "Settings..." > an HTTP server
// with a header secret added on the Upload page takes the next Ctrl+Alt+7 upload, and a
// hotkey changed on the Hotkeys page works at once while the old one no longer does.
//
// Places inside the dialog are its fixed layout (760 x 580, sidebar buttons 42 pixels high)
// on the test session's fonts.
#include "e2e_process.h"
#include "service_stand_in.h"
#include "test_profile.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <optional>

namespace {

using glimbrel::test::describe;
using glimbrel::test::docked_icon;
using glimbrel::test::overlay_shown;
using glimbrel::test::poll;
using glimbrel::test::press_until_overlay;
using glimbrel::test::run;
using glimbrel::test::XWindow;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

void xdotool(const QStringList& arguments) {
    run("xdotool", arguments);
}

void xdotool(const QString& arguments) {
    xdotool(arguments.split(' ', Qt::SkipEmptyParts));
}

QByteArray read_file(const std::filesystem::path& path) {
    QFile file(q(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A visible window of the program whose title matches `title`.
std::optional<XWindow> window_titled(const QString& title) {
    for (const QString& id : glimbrel::test::visible_window_ids())
        if (run("xdotool", {"getwindowname", id}).trimmed() == title)
            return describe(id);
    return std::nullopt;
}

void click_at(const XWindow& window, QPoint offset) {
    const QPoint at = window.geometry.topLeft() + offset;
    xdotool(QString("mousemove %1 %2 click 1").arg(at.x()).arg(at.y()));
    QTest::qWait(150);
}

// Sidebar buttons, in page order, from the top of the dialog.
QPoint sidebar_button(int page) {
    return {90, 105 + 42 * page};
}

} // namespace

class TestE2eSettings : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    std::unique_ptr<glimbrel::test::ServiceStandIn> service_;
    QProcess app_;

    void start_app() {
        glimbrel::test::skip_first_run_welcome();
        glimbrel::test::start_program(app_, GLIMBREL_BINARY, q(service_->base_url()));
        QVERIFY(app_.waitForStarted());
    }

    void end_capture() {
        xdotool("key Escape");
        QVERIFY(poll(5000, [] { return !overlay_shown(); }));
    }

    // Tray icon > "Settings...", the third entry from the menu's end.
    XWindow open_settings() {
        const auto icon = poll(15000, docked_icon);
        if (!icon)
            qFatal("the tray host never held the icon");
        const auto dialog = poll(15000, [&] {
            click_at(*icon, icon->geometry.center() - icon->geometry.topLeft());
            QTest::qWait(500);
            xdotool("key Up Up Up Return");
            return poll(2000, [] { return window_titled("Glimbrel Settings"); });
        });
        if (!dialog)
            qFatal("\"Settings...\" opened no \"Glimbrel Settings\" window");
        return *dialog;
    }

    // Closes the information box titled `title` with its OK.
    bool confirm_box(const QString& title) {
        const auto box = poll(10000, [&] { return window_titled(title); });
        if (!box)
            return false;
        xdotool({"windowfocus", "--sync", box->id});
        xdotool("key Return");
        return poll(5000, [&] { return !window_titled(title).has_value(); });
    }

    void close_window(const XWindow& window) {
        xdotool({"windowfocus", "--sync", window.id});
        xdotool("key Escape");
        QVERIFY(poll(5000, [] { return !window_titled("Glimbrel Settings").has_value(); }));
    }

    nlohmann::json stored_settings() const {
        return nlohmann::json::parse(
            read_file(profile_.user_dir() / "settings.json").toStdString());
    }

  private slots:
    void initTestCase() { service_ = std::make_unique<glimbrel::test::ServiceStandIn>(); }

    void cleanup() {
        if (app_.state() != QProcess::NotRunning) {
            app_.kill();
            app_.waitForFinished();
        }
    }

    void http_server_added_in_settings_takes_the_upload() {
        service_->reset();
        start_app();
        const XWindow dialog = open_settings();
        QCOMPARE(dialog.geometry.size(), QSize(760, 580));

        // Upload page: "+ Add" selects the new entry; then name, type and the HTTP form.
        click_at(dialog, sidebar_button(1));
        click_at(dialog, {253, 542});
        click_at(dialog, {593, 88});
        xdotool("key ctrl+a");
        xdotool({"type", "Stand-in"});
        xdotool("key Tab End Tab");
        xdotool({"type", q(service_->base_url() + "/custom/upload")});
        xdotool("key Tab Tab");
        xdotool({"type", "Bearer e2e-secret"});
        xdotool("key Tab");
        xdotool({"type", "url"});
        click_at(dialog, {676, 542});
        QVERIFY2(confirm_box("Saved"), "\"Save Server\" showed no \"Saved\" box");
        close_window(dialog);

        QVERIFY2(press_until_overlay("ctrl+alt+7"), "Ctrl+Alt+7 never showed the overlay");
        xdotool("mousemove 300 200 mousedown 1 mousemove 500 350 mousemove 699 499");
        xdotool("mouseup 1");
        QVERIFY2(poll(15000, [&] { return !service_->requests("/custom/upload").empty(); }),
                 "nothing reached the new server");
        const auto sent = service_->requests("/custom/upload");
        QCOMPARE(q(sent[0]["headers"]["Authorization"]), QString("Bearer e2e-secret"));
        QVERIFY(service_->requests("/files/upload").empty());

        // The file holds the entry, active, with its header blank; the keyring holds the value.
        const auto settings = stored_settings();
        std::string id;
        for (const auto& entry : settings["upload_servers"])
            if (entry.value("name", "") == "Stand-in") {
                id = entry["id"];
                QCOMPARE(q(entry["type"]), QString("http"));
                QCOMPARE(q(entry["upload_url"]), q(service_->base_url() + "/custom/upload"));
                QCOMPARE(q(entry["headers"]["Authorization"]), QString());
            }
        QVERIFY2(!id.empty(), "no \"Stand-in\" entry in settings.json");
        QCOMPARE(q(settings["active_server_id"]), q(id));
        QVERIFY(!read_file(profile_.user_dir() / "settings.json").contains("e2e-secret"));
        const QString stored =
            run("secret-tool", {"lookup", "user", q("server:" + id + ":header:Authorization"),
                                "server", "glimbrel"})
                .trimmed();
        QVERIFY2(stored == "Bearer e2e-secret" ||
                     QByteArray::fromBase64(stored.toLatin1()) == "Bearer e2e-secret",
                 qPrintable("keyring holds: " + stored));
    }

    void hotkey_changed_on_the_page_is_live() {
        start_app();
        QVERIFY2(press_until_overlay("ctrl+alt+5"), "Ctrl+Alt+5 never showed the overlay");
        end_capture();

        const XWindow dialog = open_settings();
        click_at(dialog, sidebar_button(2));
        // "Region Capture:" records the next combination.
        click_at(dialog, {541, 166});
        xdotool("key ctrl+alt+8");
        QTest::qWait(200);
        // "Save Hotkeys" lies below the fold of the page: reached by keyboard past the other
        // four rows and "Reset to Defaults".
        xdotool("key Tab Tab Tab Tab Tab Tab space");
        QVERIFY2(confirm_box("Saved"), "\"Save Hotkeys\" showed no \"Saved\" box");
        close_window(dialog);
        QCOMPARE(q(stored_settings()["hotkeys"]["region"]), QString("Ctrl+Alt+8"));

        QVERIFY2(press_until_overlay("ctrl+alt+8", 5000), "Ctrl+Alt+8 never showed the overlay");
        end_capture();
        xdotool("key ctrl+alt+5");
        QVERIFY2(!poll(1500, overlay_shown), "the old Ctrl+Alt+5 still captures");
    }
};

QTEST_GUILESS_MAIN(TestE2eSettings)
#include "test_e2e_settings.moc"
