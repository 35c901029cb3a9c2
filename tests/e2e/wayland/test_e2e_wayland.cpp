// Capture in a headless sway session (scripts/wayland-session.sh) through the real desktop
// portal: a Wayland client of known colours is on screen, and the pictures must show it.
// Run a second time in a session without a portal (GLIMBREL_WAYLAND_PORTAL=none), where
// only no_portal_is_named runs.
#include "capture/capture_screen.h"
#include "capture/capture_session.h"
#include "e2e_process.h"
#include "platform/current_backend.h"
#include "selector_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <stdexcept>

using namespace glimbrel;
using glimbrel::test::run_to_end;

namespace {

bool without_portal() {
    return qEnvironmentVariable("GLIMBREL_WAYLAND_PORTAL") == "none";
}

// The compositor's own picture of the output.
QImage output_picture() {
    QProcess grim;
    grim.start("grim", {"-"});
    if (!grim.waitForFinished(5000))
        return {};
    return QImage::fromData(grim.readAllStandardOutput(), "PNG");
}

// The quadrant colours of the colour window, at the quadrants' centres.
bool shows_quadrants(const QImage& picture) {
    if (picture.isNull())
        return false;
    const int w = picture.width(), h = picture.height();
    return picture.pixel(w / 4, h / 4) == qRgb(255, 0, 0) &&
           picture.pixel(3 * w / 4, h / 4) == qRgb(0, 255, 0) &&
           picture.pixel(w / 4, 3 * h / 4) == qRgb(0, 0, 255) &&
           picture.pixel(3 * w / 4, 3 * h / 4) == qRgb(255, 255, 0);
}

// Calls `visit` with each client window of sway's tree.
void walk_windows(const std::function<void(const QJsonObject&)>& visit) {
    const auto tree =
        QJsonDocument::fromJson(run_to_end("swaymsg", {"-t", "get_tree", "-r"}).output.toUtf8());
    std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
        if (node.value("pid").toInt() > 0)
            visit(node);
        for (const char* key : {"nodes", "floating_nodes"})
            for (const auto& child : node.value(key).toArray())
                walk(child.toObject());
    };
    walk(tree.object());
}

// Whether each of the colour window's colours shows somewhere in `picture`.
bool shows_every_quadrant_colour(const QImage& picture) {
    QSet<QRgb> wanted{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    for (int y = 0; y < picture.height() && !wanted.isEmpty(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            wanted.remove(picture.pixel(x, y));
    return wanted.isEmpty() && !picture.isNull();
}

// Where sway shows the window whose title matches `title`.
std::optional<QRect> window_rect(const QString& title) {
    const QRegularExpression pattern(title);
    std::optional<QRect> found;
    walk_windows([&](const QJsonObject& window) {
        const QJsonObject r = window.value("rect").toObject();
        if (pattern.match(window.value("name").toString()).hasMatch() && r.value("width").toInt())
            found = QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                          r.value("height").toInt());
    });
    return found;
}

QStringList window_titles() {
    QStringList titles;
    walk_windows([&](const QJsonObject& window) { titles << window.value("name").toString(); });
    return titles;
}

} // namespace

class TestE2eWayland : public QObject {
    Q_OBJECT

    QProcess colours;
    QProcess program;

    // The copy in the tray, once it takes commands: without a tray it tells so in a box.
    void start_running_copy() {
        test::start_program(program, GLIMBREL_BINARY, "http://127.0.0.1:9");
        QVERIFY(test::poll(10000, [] { return window_titles().contains("Glimbrel"); }));
    }

  private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("SWAYSOCK"), "run in scripts/wayland-session.sh");
        QCOMPARE(QGuiApplication::platformName(), "wayland");
        colours.start(COLOUR_WINDOW, {});
        QVERIFY(test::poll(10000, [] { return shows_quadrants(output_picture()); }));
        // The portal's first answer starts its services; not what these tests time.
        test::skip_first_run_welcome();
    }

    void cleanupTestCase() {
        for (QProcess* process : {&program, &colours}) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }

    void platform_is_wayland() {
        const auto& choice = platform::current_backend();
        QCOMPARE(QString(choice.backend->name()), "wayland");
        QVERIFY(choice.warning); // wlroots' portal has no global shortcuts
        QVERIFY(QString::fromStdString(choice.note).contains("no global shortcuts portal"));
    }

    // The whole output as the compositor shows it, at its size, and the portal's file gone.
    void fullscreen_shows_the_screen() {
        if (without_portal())
            QSKIP("no portal in this session");
        const QImage picture = capture::capture_screen();
        const QSize output = QGuiApplication::primaryScreen()->size() *
                             QGuiApplication::primaryScreen()->devicePixelRatio();
        QCOMPARE(picture.size(), output);
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        QVERIFY(shows_quadrants(picture));
        QVERIFY(!QFile::exists("/tmp/out.png"));
    }

    // The overlay covers the output, takes a drag, and the area has the window's pixels.
    void region_shows_the_screen() {
        if (without_portal())
            QSKIP("no portal in this session");
        capture::CaptureSession session;
        QSignalSpy captured(&session, &capture::CaptureSession::captured);
        session.start(capture::CaptureRequest()); // a region
        capture::RegionSelector* selector = test::ready_selector();
        QVERIFY(selector);
        QVERIFY(selector->windowHandle()->geometry().contains(
            QGuiApplication::primaryScreen()->geometry()));
        // From the red quadrant into the green one.
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const QPoint from(screen.width() / 2 - 50, 100), to(screen.width() / 2 + 49, 149);
        test::drag(selector, selector->mapFromGlobal(from), selector->mapFromGlobal(to));
        QVERIFY(captured.count() || captured.wait(5000));
        const QImage area = captured[0][0].value<QImage>();
        QCOMPARE(area.size(), QSize(100, 50));
        QCOMPARE(area.pixel(10, 25), qRgb(255, 0, 0));
        QCOMPARE(area.pixel(90, 25), qRgb(0, 255, 0));
    }

    // The commands of a running copy: the editor opens on the real picture (not black).
    void command_line_capture_opens_the_screen() {
        if (without_portal())
            QSKIP("no portal in this session");
        start_running_copy();
        QCOMPARE(run_to_end(GLIMBREL_BINARY, {"capture", "fullscreen"}).code, 0);
        std::optional<QRect> editor;
        QVERIFY(test::poll(10000, [&] { return editor = window_rect("Glimbrel \\d\\d:"); }));
        QVERIFY(test::poll(
            10000, [&] { return shows_every_quadrant_colour(output_picture().copy(*editor)); }));
    }

    // Without a portal the grab says what to install, and the command's capture says it
    // on screen.
    void no_portal_is_named() {
        if (!without_portal())
            QSKIP("this session has a portal");
        try {
            capture::capture_screen();
            QFAIL("a picture without a portal");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString(e.what()).startsWith(
                         "No screenshot service on this desktop: install xdg-desktop-portal"),
                     e.what());
        }
        start_running_copy();
        QCOMPARE(run_to_end(GLIMBREL_BINARY, {"capture", "fullscreen"}).code, 0);
        QVERIFY(test::poll(10000,
                           [] { return window_titles().contains("Glimbrel — Capture failed"); }));
    }
};

QTEST_MAIN(TestE2eWayland)
#include "test_e2e_wayland.moc"
