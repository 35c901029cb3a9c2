// The whole main job with the real glimbrel under the test session's X server and tray host,
// driven by xdotool and checked from outside: a region capture that uploads by itself to
// the service stand-in, a full-screen capture annotated with the mouse and saved, and a
// save to a full disk that says so and keeps the editor.
#include "e2e_process.h"
#include "full_disk.h"
#include "service_stand_in.h"
#include "test_profile.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

#include <optional>

namespace {

using glimbrel::test::overlay_shown;
using glimbrel::test::poll;
using glimbrel::test::press_until_overlay;
using glimbrel::test::run;
using glimbrel::test::XWindow;

// The string is split at spaces, so no single argument can contain one. In return, several xdotool
// commands fit in one call: "mousemove 200 150 mousedown 1" becomes five arguments that run in
// order.
void xdotool(const QString& arguments) {
    run("xdotool", arguments.split(' ', Qt::SkipEmptyParts));
}

// An aggregate with a base class: in the braces of windows() the XWindow part comes first and the
// name second, so a new field belongs after name or that initialiser must change too.
struct NamedWindow : XWindow {
    QString name;
};

// Mapped windows of the program.
QList<NamedWindow> windows() {
    QList<NamedWindow> found;
    for (const QString& id : glimbrel::test::visible_window_ids())
        if (const auto window = glimbrel::test::describe(id))
            found << NamedWindow{*window, run("xdotool", {"getwindowname", id}).trimmed()};
    return found;
}

// Takes a fresh snapshot of the windows at each call, so it can be handed to poll, which repeats
// while the result is empty. With several matching titles the first listed window wins.
std::optional<NamedWindow> window_named(const QRegularExpression& name) {
    for (const NamedWindow& window : windows())
        if (name.match(window.name).hasMatch())
            return window;
    return std::nullopt;
}

// Anchored at both ends, so "Glimbrel 09:41:07" matches, while a bare "Glimbrel" or the "Save
// Screenshot" dialog does not. The tests recognise an open editor by this alone.
const QRegularExpression EDITOR_TITLE("^Glimbrel \\d\\d:\\d\\d:\\d\\d$");

// Ctrl+S, and Return in the save dialog: its proposed name in the save folder.
void save_with_dialog() {
    xdotool("key ctrl+s");
    const auto dialog =
        poll(5000, [] { return window_named(QRegularExpression("^Save Screenshot$")); });
    QVERIFY2(dialog, "Ctrl+S opened no save dialog");
    xdotool("windowfocus --sync " + dialog->id);
    xdotool("key Return");
}

// A file that cannot be opened reads as empty, the same as an empty one. JSON parsing of the
// upload history then throws on the empty text instead of passing quietly.
QByteArray read_file(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Taking std::string lets a JSON value be passed directly, as in
// q(sent[0]["files"][0]["content_type"]); the implicit conversion throws if that value is not a
// string.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

class TestE2eMainJob : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    // Created once in initTestCase and shared by the tests, so its recorded requests outlive a
    // single test. A test that counts requests has to reset it first.
    std::unique_ptr<glimbrel::test::ServiceStandIn> service_;
    QProcess app_;

    void start_app() {
        glimbrel::test::skip_first_run_welcome();
        glimbrel::test::start_program(app_, GLIMBREL_BINARY, q(service_->base_url()));
        QVERIFY(app_.waitForStarted());
    }

    // Call this before start_app, so that the settings are in place when the program starts. The
    // QFile is flushed and closed when it goes out of scope here, so the content is complete on
    // disk by then.
    void write_settings(const nlohmann::ordered_json& settings) {
        std::filesystem::create_directories(profile_.user_dir());
        QFile file(q((profile_.user_dir() / "settings.json").string()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(settings.dump(2)));
    }

  private slots:
    void initTestCase() { service_ = std::make_unique<glimbrel::test::ServiceStandIn>(); }

    // Runs after each test, passed or failed. The region test leaves its program running, and app_
    // cannot be started again until the old process has ended, hence the wait after the kill.
    void cleanup() {
        if (app_.state() != QProcess::NotRunning) {
            app_.kill();
            app_.waitForFinished();
        }
    }

    // Ctrl+Alt+7, a drag: an editor on the region, one PNG of exactly that size at the
    // service, its link on the clipboard and first in the upload history.
    void region_upload_ends_with_the_link() {
        service_->reset();
        start_app();
        QVERIFY2(press_until_overlay("ctrl+alt+7"), "Ctrl+Alt+7 never showed the overlay");
        // Both corners are part of the selection: 400 x 300 device pixels.
        xdotool("mousemove 200 150 mousedown 1 mousemove 400 300 mousemove 599 449");
        // Releasing here ends the drag at 599,449. With both corners counted, the width is 599 -
        // 200 + 1 = 400 and the height 449 - 150 + 1 = 300, the size expected of the received
        // image below.
        xdotool("mouseup 1");

        QVERIFY2(poll(5000, [] { return window_named(EDITOR_TITLE).has_value(); }),
                 "no editor window titled \"Glimbrel HH:MM:SS\"");
        QVERIFY(poll(15000, [&] { return !service_->requests("/files/upload").empty(); }));
        const auto sent = service_->requests("/files/upload");
        // The poll above ends at the first request it sees; this exact count also catches a
        // capture that was sent twice by now, and it guards the sent[0] access below.
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(q(sent[0]["files"][0]["content_type"]), "image/png");

        // The request reaches the service before the link can be on the clipboard, so this needs a
        // wait of its own. Text without the service's base address, such as earlier clipboard
        // content, counts as not there yet. The optional lets poll hand the link itself back.
        const auto clipboard = poll(10000, [&]() -> std::optional<QString> {
            const QString text = run("xclip", {"-o", "-selection", "clipboard"}).trimmed();
            if (!text.startsWith(q(service_->base_url())))
                return std::nullopt;
            return text;
        });
        QVERIFY2(clipboard, "the link never reached the clipboard");
        const QString link = *clipboard;
        // The last path segment of the link is the name under which the service keeps the file: a
        // link ending in "/files/abc.png" gives "abc.png". A missing or undecodable file yields a
        // null image, whose 0 x 0 size fails the comparison.
        const QImage received(
            q((service_->files_dir() / link.section('/', -1).toStdString()).string()));
        QCOMPARE(received.size(), QSize(400, 300));

        const auto history = nlohmann::json::parse(
            read_file(profile_.user_dir() / "upload_history.json").toStdString());
        // Checked before indexing, because reading element 0 of an empty constant JSON array is
        // undefined behaviour.
        QVERIFY(history.is_array() && !history.empty());
        QCOMPARE(q(history[0]["url"]), link);
    }

    // Ctrl+S into a folder on a full disk: a warning names the file and the reason, nothing
    // half-written is left, and the editor is still there to save again once there is room.
    void save_to_a_full_disk_is_told() {
        glimbrel::test::FullDisk disk(glimbrel::test::scratch_dir("full") / "disk", 4096);
        if (!disk.mounted())
            QSKIP(disk.error().c_str());
        write_settings({{"save_dir", disk.dir().string()}});
        disk.fill();
        start_app();
        const auto editor = poll(20000, [] {
            xdotool("key ctrl+alt+6");
            return poll(1000, [] { return window_named(EDITOR_TITLE); });
        });
        QVERIFY2(editor, "Ctrl+Alt+6 never opened an editor");
        save_with_dialog();
        const auto warning = poll(5000, [] {
            return window_named(QRegularExpression("^Could not save the screenshot$"));
        });
        QVERIFY2(warning, "a failed save showed no warning");
        const QStringList left = QDir(q(disk.dir().string())).entryList(QDir::Files);
        QCOMPARE(left, QStringList{"filler"});
        QVERIFY2(window_named(EDITOR_TITLE), "the editor went away");

        disk.make_room();
        xdotool("windowfocus --sync " + warning->id);
        xdotool("key Return");
        QVERIFY(poll(5000, [] {
            return !window_named(QRegularExpression("^Could not save the screenshot$"));
        }));
        xdotool("windowfocus --sync " + editor->id);
        save_with_dialog();
        QVERIFY2(poll(5000,
                      [&] {
                          return !QDir(q(disk.dir().string()))
                                      .entryList({"Glimbrel *.png"}, QDir::Files)
                                      .isEmpty();
                      }),
                 "the second save wrote nothing");
    }

    // Ctrl+Alt+6, an arrow drawn with the mouse, Ctrl+S into the chosen folder: the saved
    // PNG has the screen's size and differs from the raw desktop only around the arrow.
    void fullscreen_arrow_saved() {
        const auto folder = glimbrel::test::scratch_dir("saved");
        write_settings({{"save_dir", folder.string()}});
        start_app();
        QTest::qWait(300);
        const QString raw_path = q((folder.parent_path() / "raw.png").string());
        run("import", {"-window", "root", raw_path});
        const QImage raw = QImage(raw_path).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(raw.size(), QSize(1920, 1080));

        const auto editor = poll(20000, [] {
            xdotool("key ctrl+alt+6");
            return poll(1000, [] { return window_named(EDITOR_TITLE); });
        });
        QVERIFY2(editor, "Ctrl+Alt+6 never opened an editor");
        QTest::qWait(300);

        // The canvas sits below the 28-pixel top bar, about centred across the window.
        const double zoom = std::min(1766.0 / 1920, (993.0 - 46) / 1080);
        const QRect area = editor->geometry;
        const QPoint middle(area.x() + area.width() / 2, area.y() + 28 + 420);
        const QPoint from = middle - QPoint(160, 90);
        const QPoint to = middle + QPoint(160, 90);
        xdotool(QString("mousemove %1 %2 mousedown 1").arg(from.x()).arg(from.y()));
        for (int step = 1; step <= 8; ++step) {
            const QPoint at = from + (to - from) * step / 8;
            xdotool(QString("mousemove %1 %2").arg(at.x()).arg(at.y()));
        }
        xdotool("mouseup 1");
        QTest::qWait(200);
        save_with_dialog();

        const auto saved = poll(5000, [&]() -> std::optional<QString> {
            const QStringList files =
                QDir(q(folder.string())).entryList({"Glimbrel *.png"}, QDir::Files);
            if (files.isEmpty())
                return std::nullopt;
            return q(folder.string()) + "/" + files.first();
        });
        QVERIFY2(saved, "nothing was saved in the chosen folder");
        const QImage image = QImage(*saved).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(1920, 1080));

        // Where the pointer went, in image pixels, with room for the canvas's exact place.
        const QPoint canvas_origin(area.x() + 10, area.y() + 28);
        const QRect arrow = QRect((from - canvas_origin) / zoom, (to - canvas_origin) / zoom)
                                .normalized()
                                .adjusted(-60, -60, 60, 60);
        QRect changed;
        for (int y = 0; y < image.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(raw.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (a[x] != b[x])
                    changed |= QRect(x, y, 1, 1);
        }
        QVERIFY2(changed.isValid(), "the saved image equals the raw desktop");
        QVERIFY2(arrow.contains(changed),
                 qPrintable(QString("changes at %1,%2 %3x%4 outside the arrow's area")
                                .arg(changed.x())
                                .arg(changed.y())
                                .arg(changed.width())
                                .arg(changed.height())));
        QVERIFY(changed.width() > 200 && changed.height() > 100);
    }
};

QTEST_MAIN(TestE2eMainJob)
#include "test_e2e_main_job.moc"
