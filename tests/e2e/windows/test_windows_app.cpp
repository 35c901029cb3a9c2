// The Windows program as a user meets it, under Wine: its installer installs it silently, the
// installed program docks in the tray and takes its hotkeys, its settings show the ticks of
// ticked check boxes, a hotkey opens the overlay and a drag the editor, Ctrl+C puts a PNG on
// the Windows clipboard, the upload hotkey sends the picture to an HTTPS server on loopback,
// settings land under %APPDATA% with the secrets in the Credential Manager, "Check for
// Updates" on the About page downloads a newer installer, refuses it when its digest is
// wrong and otherwise starts it, which upgrades the program in place and starts it again,
// and the uninstaller removes it. The stand-in service speaks TLS with a test CA that the
// Windows user trusts in the certificate store, as verification is never turned off.
// scripts/test-windows.sh gives it the display with a tray host, a fresh Wine prefix, the
// installers and the probe (tests/win32/win32_probe). The slots run in order on one
// installation.
#include "e2e_process.h"
#include "service_stand_in.h"
#include "test_certificates.h"
#include "test_profile.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

using glimbrel::test::describe;
using glimbrel::test::Finished;
using glimbrel::test::poll;
using glimbrel::test::run;
using glimbrel::test::run_to_end;
using glimbrel::test::XWindow;

namespace {

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

// Wine's windows of the program carry its file name as their X class name.
QStringList program_windows() {
    return run("xdotool", {"search", "--onlyvisible", "--classname", "glimbrel.exe"})
        .split('\n', Qt::SkipEmptyParts);
}

std::optional<XWindow> program_window(const std::function<bool(const XWindow&)>& wanted) {
    for (const QString& id : program_windows())
        if (const auto window = describe(id); window && wanted(*window))
            return window;
    return std::nullopt;
}

// The tray icon: Wine's shell (explorer.exe, as the taskbar on Windows) docks the program's
// icons in the tray host's panel.
std::optional<XWindow> docked_icon() {
    static const QRegularExpression panel("(0x[0-9a-f]+) \"panel\": \\(\"panel\" \"trayer\"\\)");
    const QString panel_id = panel.match(run("xwininfo", {"-root", "-tree"})).captured(1);
    if (panel_id.isEmpty())
        return std::nullopt;
    static const QRegularExpression icon("(0x[0-9a-f]+) [^\\n]*\\(\"explorer.exe\"");
    const QString icon_id = icon.match(run("xwininfo", {"-id", panel_id, "-tree"})).captured(1);
    return icon_id.isEmpty() ? std::nullopt : describe(icon_id);
}

// The first visible window whose title matches `title`, or empty.
QString titled_window(const QString& title) {
    return run("xdotool", {"search", "--onlyvisible", "--name", title}).section('\n', 0, 0);
}

QString settings_window() {
    return titled_window("Glimbrel Settings");
}

QImage grab_window(const QString& id) {
    const QString shot = QDir::temp().filePath("window.png");
    run("import", {"-window", id, shot});
    return QImage(shot);
}

// Clicks the middle of `area` of the window `id` (window coordinates).
void click(const QString& id, QRect area) {
    const auto window = describe(id);
    if (!window)
        return;
    const QPoint at = window->geometry.topLeft() + area.center();
    run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// The bounding boxes of the areas of one colour in `image`, one per connected area.
std::vector<QRect> patches(const QImage& image, QColor color) {
    std::vector<bool> seen(std::size_t(image.width()) * image.height());
    const auto fresh = [&](QPoint p) {
        return image.rect().contains(p) && !seen[std::size_t(p.y()) * image.width() + p.x()] &&
               image.pixelColor(p) == color;
    };
    std::vector<QRect> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!fresh({x, y}))
                continue;
            QRect patch(x, y, 1, 1);
            std::vector<QPoint> todo{{x, y}};
            seen[std::size_t(y) * image.width() + x] = true;
            while (!todo.empty()) {
                const QPoint p = todo.back();
                todo.pop_back();
                patch |= QRect(p, QSize(1, 1));
                for (const QPoint next :
                     {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)})
                    if (fresh(next)) {
                        seen[std::size_t(next.y()) * image.width() + next.x()] = true;
                        todo.push_back(next);
                    }
            }
            found.push_back(patch);
        }
    return found;
}

const QColor ACCENT(0x00, 0x78, 0xd4);
const QColor PLAIN_BUTTON(0x3a, 0x3a, 0x3a);

// Ticked check boxes: patches of the accent colour about 16 pixels square with a tick
// drawn in white across them. Larger patches (a selected page, a main button) are not boxes.
int ticked_boxes(const QImage& image) {
    int ticked = 0;
    for (const QRect& patch : patches(image, ACCENT)) {
        if (patch.width() < 14 || patch.width() > 20 || patch.height() < 14 || patch.height() > 20)
            continue;
        int white = 0;
        for (int py = patch.top(); py <= patch.bottom(); ++py)
            for (int px = patch.left(); px <= patch.right(); ++px)
                white += qGray(image.pixel(px, py)) > 200;
        ticked += white >= 6;
    }
    return ticked;
}

// The topmost patch of `color` shaped like a button, a strip or whatever `shaped` accepts.
std::optional<QRect> topmost(const QImage& image, QColor color,
                             const std::function<bool(QSize)>& shaped) {
    std::optional<QRect> best;
    for (const QRect& patch : patches(image, color))
        if (shaped(patch.size()) && (!best || patch.top() < best->top()))
            best = patch;
    return best;
}

bool button_sized(QSize size) {
    return size.width() > 60 && size.height() >= 18 && size.height() <= 50;
}

bool covers_desktop(const XWindow& window) {
    return window.geometry.contains(QRect(0, 0, 1280, 800));
}

} // namespace

class TestWindowsApp : public QObject {
    Q_OBJECT

    const glimbrel::test::TestCertificates certificates =
        glimbrel::test::make_test_certificates(glimbrel::test::scratch_dir("ca"));
    glimbrel::test::ServiceStandIn service{
        {certificates.cert, certificates.key, certificates.ca, {}, {}, {}}};
    const QString drive_c = env("WINEPREFIX") + "/drive_c";
    // The Windows user's profile folder, which Wine names after the user of this system.
    QString profile;
    QString install_dir;
    QString user_dir;
    QString start_menu;

    // Windows programs: 64-bit ones through wine64, the 32-bit installers through wine.
    Finished windows(const QString& program, const QStringList& arguments, int ms = 60000,
                     bool wide = true) {
        return run_to_end(wide ? "/usr/lib/wine/wine64" : "wine", QStringList{program} + arguments,
                          ms);
    }
    // Its lines end in CR LF, as Windows writes them; given here with LF.
    Finished probe(const QStringList& arguments) {
        Finished answer = windows(env("GLIMBREL_WIN_PROBE"), arguments, 20000);
        answer.output.remove('\r');
        return answer;
    }
    // The program started as the Start-menu entry would, detached from the test.
    void start_program() {
        QVERIFY(QProcess::startDetached("/usr/lib/wine/wine64", {install_dir + "/glimbrel.exe"}));
    }
    bool running() { return probe({"hotkeys"}).output == "1409\n1409\n1409\n"; }
    // The process id of the installed program while one runs, else empty. Wine gives a
    // process the Windows path of its program as its command line; commands given to the
    // program (quit, --version) follow it.
    QString running_copy() {
        return run("pgrep", {"-f", "Glimbrel.glimbrel\\.exe$"}).section('\n', 0, 0);
    }
    // A text value under HKEY_CURRENT_USER\`key`, or empty when there is none.
    QString user_registry_text(const QString& key, const QString& name) {
        const Finished query = windows("reg", {"query", "HKCU\\" + key, "/v", name});
        return query.code == 0 ? query.output.section("REG_SZ", 1).trimmed() : QString();
    }
    // The command the per-user Run key starts at sign-in.
    QString sign_in_command() {
        return user_registry_text("Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Glimbrel");
    }
    // The version the installer recorded for the uninstall entry.
    QString installed_version() {
        return user_registry_text("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                                  "{6F1C2B3A-7D4E-4A8B-9C21-5E3F0A9B7D64}_is1",
                                  "DisplayVersion");
    }

    // Keys reach Wine only through one of its own X windows: a Wine session sees no key
    // pressed while the X focus is elsewhere, unlike a Windows desktop, where the hotkey
    // works whichever window is in front. The tray icon stands for that window here.
    void press_hotkey(const QString& keys) {
        const auto icon = docked_icon();
        QVERIFY(icon);
        run("xdotool", {"windowfocus", "--sync", icon->id});
        run("xdotool", {"key", keys});
    }
    void drag(QPoint from, QPoint to) {
        run("xdotool",
            {"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
        run("xdotool", {"mousemove", QString::number(to.x()), QString::number(to.y())});
        run("xdotool", {"mouseup", "1"});
    }
    void select_region_with(const QString& keys) {
        press_hotkey(keys);
        QVERIFY2(poll(20000, [] { return program_window(covers_desktop); }),
                 "no overlay over the desktop");
        // Wine maps the overlay before it takes the pointer; on a loaded machine a drag can
        // arrive in between and is lost, so a missed drag is given again.
        for (int attempt = 0; attempt < 3 && program_window(covers_desktop); ++attempt) {
            drag({100, 100}, {420, 340});
            poll(10000, [] { return !program_window(covers_desktop); });
        }
        QVERIFY2(!program_window(covers_desktop), "the overlay stayed after the drag");
    }

  private slots:
    void initTestCase() {
        QStringList users = QDir(drive_c + "/users").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        users.removeAll("Public");
        QCOMPARE(users.size(), 1);
        profile = drive_c + "/users/" + users.first();
        install_dir = profile + "/AppData/Local/Programs/Glimbrel";
        user_dir = profile + "/AppData/Roaming/Glimbrel";
        start_menu =
            profile + "/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Glimbrel.lnk";
        QVERIFY2(QFile::exists(env("GLIMBREL_WIN_INSTALLER")), "no installer");
        QVERIFY2(QFile::exists(env("GLIMBREL_WIN_PROBE")), "no probe program");
        const Finished trusted =
            probe({"trust", "Z:" + QString::fromStdString(certificates.ca.string())});
        QVERIFY2(trusted.code == 0, qPrintable(trusted.error));
    }

    void cleanupTestCase() {
        if (QFile::exists(install_dir + "/glimbrel.exe"))
            windows(install_dir + "/glimbrel.exe", {"quit"}, 20000);
    }

    void installs_silently() {
        const Finished setup =
            windows(env("GLIMBREL_WIN_INSTALLER"),
                    {"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/SP-", "/TASKS=autostart"},
                    120000, false);
        QVERIFY2(setup.code == 0, qPrintable(setup.output + setup.error));
        // Per user, with what the program loads beside it.
        for (const char* file : {"glimbrel.exe", "glimbrel.ico", "Qt6Widgets.dll",
                                 "platforms/qwindows.dll", "libstdc++-6.dll", "unins000.exe"})
            QVERIFY2(QFile::exists(install_dir + "/" + file), file);
        QVERIFY(QFile::exists(start_menu));
        // A silent install does not start the program; the user does.
        QVERIFY(!running());
    }

    // The installer's sign-in task and the program's own command write the same value.
    void autostart_command_and_installer_agree() {
        const QString program = install_dir + "/glimbrel.exe";
        const QString installed = sign_in_command();
        QVERIFY2(installed.contains("\\Programs\\Glimbrel\\glimbrel.exe"), qPrintable(installed));
        QCOMPARE(windows(program, {"autostart", "off"}).code, 0);
        QCOMPARE(sign_in_command(), QString());
        const Finished on = windows(program, {"autostart", "on"});
        QVERIFY2(on.code == 0, qPrintable(on.output + on.error));
        QCOMPARE(sign_in_command(), installed);
        QVERIFY(!QFile::exists(profile + "/AppData/Local/autostart/glimbrel.desktop"));
    }

    void docks_in_the_tray_and_takes_its_hotkeys() {
        // A user's settings: an HTTP server with a secret header as the active one.
        QDir().mkpath(user_dir);
        QFile file(user_dir + "/settings.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        const nlohmann::ordered_json settings = {
            {"splash_completed", true},
            {"check_updates", false},
            {"upload_servers",
             {{{"id", "loopback"},
               {"name", "Loopback"},
               {"type", "http"},
               {"upload_url", service.base_url() + "/custom/upload"},
               {"field_name", "screenshot"},
               {"response_url_key", "url"},
               {"headers", {{"Authorization", "Bearer wine-secret"}}}}}},
            {"active_server_id", "loopback"}};
        file.write(QByteArray::fromStdString(settings.dump()));
        file.close();
        qputenv("GLIMBREL_API_BASE", QByteArray::fromStdString(service.base_url()));

        start_program();
        QVERIFY2(poll(60000, docked_icon), "no icon in the tray");
        QTRY_VERIFY_WITH_TIMEOUT(running(), 20000);
    }

    void settings_show_the_ticks_of_ticked_check_boxes() {
        const Finished opened = windows(install_dir + "/glimbrel.exe", {"activate", "settings"});
        QCOMPARE(opened.code, 0);
        QString id;
        QTRY_VERIFY_WITH_TIMEOUT(!(id = settings_window()).isEmpty(), 20000);
        // The first page, Preferences, has its switches ticked by default.
        QTRY_VERIFY_WITH_TIMEOUT(ticked_boxes(grab_window(id)) > 0, 20000);
        run("xdotool", {"windowfocus", "--sync", id});
        run("xdotool", {"key", "Escape"});
        QTRY_VERIFY_WITH_TIMEOUT(settings_window().isEmpty(), 20000);
    }

    void a_hotkey_opens_the_overlay_and_a_drag_the_editor() {
        select_region_with("ctrl+alt+5");
        const auto editor = poll(20000, [] {
            return program_window([](const XWindow& w) { return !covers_desktop(w); });
        });
        QVERIFY2(editor, "no editor after the selection");
    }

    void ctrl_c_puts_a_png_on_the_clipboard() {
        const auto editor =
            program_window([](const XWindow& w) { return w.geometry.width() > 200; });
        QVERIFY(editor);
        run("xdotool", {"windowfocus", "--sync", editor->id});
        run("xdotool", {"key", "ctrl+c"});
        const QString out = drive_c + "/clipboard.png";
        Finished copied;
        QTRY_VERIFY2_WITH_TIMEOUT((copied = probe({"clipboard", "C:\\clipboard.png"})).code == 0,
                                  qPrintable(copied.output), 10000);
        // The dragged region, both end pixels included, under the registered "PNG" that
        // office programs and browsers read; the toolkit's MIME name and the bitmaps
        // (CF_DIB 8, CF_DIBV5 17) stay for the others.
        const QImage picture(out, "PNG");
        QCOMPARE(picture.size(), QSize(321, 241));
        const QStringList formats = copied.output.split('\n', Qt::SkipEmptyParts);
        for (const QString& format : {QString("8 "), QString("17 ")})
            QVERIFY2(formats.contains(format), qPrintable(copied.output));
        QVERIFY2(std::any_of(formats.begin(), formats.end(),
                             [](const QString& f) { return f.endsWith(" image/png"); }),
                 qPrintable(copied.output));
    }

    void the_upload_hotkey_sends_the_picture_to_the_server() {
        select_region_with("ctrl+alt+7");
        QTRY_VERIFY_WITH_TIMEOUT(service.requests("/custom/upload").size() == 1, 30000);
        const nlohmann::json request = service.requests("/custom/upload")[0];
        QCOMPARE(request["headers"].value("Authorization", ""), std::string("Bearer wine-secret"));
        QCOMPARE(request["files"].size(), std::size_t(1));
        const nlohmann::json part = request["files"][0];
        QCOMPARE(part["field"].get<std::string>(), std::string("screenshot"));
        QCOMPARE(part["content_type"].get<std::string>(), std::string("image/png"));
        QVERIFY(QString::fromStdString(part["filename"].get<std::string>()).endsWith(".png"));
    }

    void settings_live_under_appdata_and_secrets_in_the_credential_manager() {
        QFile file(user_dir + "/settings.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto saved = nlohmann::json::parse(file.readAll().toStdString());
        const auto server = std::find_if(
            saved["upload_servers"].begin(), saved["upload_servers"].end(),
            [](const nlohmann::json& entry) { return entry.value("id", "") == "loopback"; });
        QVERIFY(server != saved["upload_servers"].end());
        QCOMPARE((*server)["headers"].value("Authorization", "?"), std::string());
        // The default folder as Windows writes paths.
        const QString save_dir = QString::fromStdString(saved.value("save_dir", ""));
        QCOMPARE(save_dir, "C:\\users\\" + QDir(profile).dirName() + "\\Desktop");
        QVERIFY(!file.readAll().contains("wine-secret"));
        const Finished credentials = probe({"credentials"});
        QCOMPARE(credentials.code, 0);
        QVERIFY2(credentials.output.contains("server:loopback:header:Authorization"),
                 qPrintable(credentials.output));
    }

    // A wrong digest first: the download is refused and the program goes on as it was; then
    // the right one, which upgrades it.
    void check_for_updates_on_the_about_page_data() {
        QTest::addColumn<bool>("digest_matches");
        QTest::newRow("wrong digest") << false;
        QTest::newRow("matching digest") << true;
    }
    void check_for_updates_on_the_about_page() {
        QFETCH(bool, digest_matches);
        const QString newer = env("GLIMBREL_WIN_NEWER_VERSION");
        QFile installer(env("GLIMBREL_WIN_NEWER_INSTALLER"));
        QVERIFY(installer.open(QIODevice::ReadOnly));
        const QByteArray bytes = installer.readAll();
        const QByteArray digest = QCryptographicHash::hash(digest_matches ? bytes : bytes + "x",
                                                           QCryptographicHash::Sha256)
                                      .toHex();
        const std::string url =
            service.publish_download("glimbrel-setup-new.exe", bytes.toStdString());
        service.set_release({{"windows",
                              {{"version", newer.toStdString()},
                               {"release",
                                {{"downloadUrl", url},
                                 {"changelog", "Faster captures."},
                                 {"sha256", digest.toStdString()}}}}}});
        const QString old_copy = running_copy();
        QVERIFY(!old_copy.isEmpty());
        const QString old_version = installed_version();

        QCOMPARE(windows(install_dir + "/glimbrel.exe", {"activate", "settings"}).code, 0);
        QString settings;
        QTRY_VERIFY_WITH_TIMEOUT(!(settings = settings_window()).isEmpty(), 20000);
        // The sidebar marks the open page with an accent strip as tall as its button; About is
        // the fifth button.
        std::optional<QRect> strip;
        QTRY_VERIFY_WITH_TIMEOUT(
            (strip = topmost(grab_window(settings), ACCENT,
                             [](QSize s) { return s.width() <= 4 && s.height() >= 30; })),
            20000);
        click(settings, strip->translated(60, 4 * strip->height()));
        // Its first plain button is "Check for Updates".
        std::optional<QRect> check;
        QTRY_VERIFY_WITH_TIMEOUT(
            (check = topmost(grab_window(settings), PLAIN_BUTTON, button_sized)), 20000);
        click(settings, *check);
        QString offer;
        QTRY_VERIFY_WITH_TIMEOUT(!(offer = titled_window("Update Available")).isEmpty(), 20000);
        // "Install Now" is the window's accent-coloured button.
        std::optional<QRect> install;
        QTRY_VERIFY_WITH_TIMEOUT((install = topmost(grab_window(offer), ACCENT, button_sized)),
                                 20000);
        click(offer, *install);

        const nlohmann::json manifest_requests = service.requests("/api/releases/latest");
        QVERIFY(!manifest_requests.empty());
        QCOMPARE(manifest_requests.back()["method"].get<std::string>(), std::string("GET"));
        if (!digest_matches) {
            QString failed;
            QTRY_VERIFY_WITH_TIMEOUT(!(failed = titled_window("Download Failed")).isEmpty(), 60000);
            QFile log(user_dir + "/glimbrel.log");
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY(log.readAll().contains("Installer checksum mismatch"));
            QCOMPARE(running_copy(), old_copy);
            QCOMPARE(installed_version(), old_version);
            for (const QString& window : {failed, offer, settings}) {
                run("xdotool", {"windowfocus", "--sync", window});
                run("xdotool", {"key", "Escape"});
            }
            QTRY_VERIFY_WITH_TIMEOUT(settings_window().isEmpty(), 20000);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(installed_version(), newer, 120000);
        // Each row fetched the installer.
        QCOMPARE(service.requests("/download/glimbrel-setup-new.exe").size(), std::size_t(2));
        // The old copy has ended and a new one runs from the upgraded files.
        QString new_copy;
        QTRY_VERIFY_WITH_TIMEOUT(!(new_copy = running_copy()).isEmpty() && new_copy != old_copy,
                                 60000);
        QTRY_VERIFY_WITH_TIMEOUT(running(), 30000);
        QVERIFY2(poll(30000, docked_icon), "no icon in the tray after the upgrade");
        const Finished reported = windows(install_dir + "/glimbrel.exe", {"--version"});
        QVERIFY2(reported.output.contains(newer), qPrintable(reported.output + reported.error));
    }

    void the_uninstaller_removes_it() {
        const Finished uninstall =
            windows(install_dir + "/unins000.exe",
                    {"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART"}, 120000, false);
        QVERIFY2(uninstall.code == 0, qPrintable(uninstall.output + uninstall.error));
        // The uninstaller runs on from a copy of itself: it ends the running copy, then
        // removes the files.
        QTRY_VERIFY_WITH_TIMEOUT(!running(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(install_dir + "/glimbrel.exe"), 20000);
        QVERIFY(!QFile::exists(start_menu));
        QCOMPARE(sign_in_command(), QString());
    }
};

QTEST_GUILESS_MAIN(TestWindowsApp)
#include "test_windows_app.moc"
