// The controller's capture modes and global hotkeys in this process, on the test session's
// real X server: key presses and mouse gestures come from xdotool, the image the controller
// hands to its editor is observed through capture_completed.
#include "app/glimbrel.h"
#include "capture/region_selector.h"
#include "clipboard_paste.h"
#include "editor/editor_dialogs.h"
#include "hotkeys/hotkey_capture.h"
#include "selector_support.h"
#include "service_stand_in.h"
#include "test_profile.h"
#include "tray_entries.h"
#include "widgets/running_controller.h"
#include "x11_support.h"

#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>

#include <cstdlib>

#include <sys/inotify.h>
#include <unistd.h>

using glimbrel::app::Glimbrel;
using namespace glimbrel::test;

namespace {

// An upload that finds no active server opens this window instead of sending anything.
bool upload_attempted() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "upload_config_dialog" && w->isVisible())
            return true;
    return false;
}

// How often the settings file is read from now on: each load opens and closes it unwritten.
// The events are taken as they come, since the kernel merges a repeat still unread.
class SettingsReads {
  public:
    SettingsReads()
        : fd_(inotify_init1(IN_NONBLOCK)), name_(glimbrel::settings::settings_path().filename()),
          notifier_(fd_, QSocketNotifier::Read) {
        // The watch is on the folder, and its events carry the file's name for drain() to compare.
        // IN_CLOSE_NOWRITE reports the closing of a file that was opened for reading only, so
        // saves are not counted.
        inotify_add_watch(fd_, glimbrel::settings::settings_path().parent_path().c_str(),
                          IN_CLOSE_NOWRITE);
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { drain(); });
    }
    ~SettingsReads() { close(fd_); }
    int count() {
        // Takes in events that the notifier has not delivered yet, so the count is right even when
        // the event loop has not run.
        drain();
        return count_;
    }

  private:
    void drain() {
        // Aligned for the event header, because the events are read in place through a cast
        // pointer.
        alignas(inotify_event) char buffer[4096];
        // The descriptor does not block, so read() fails once the queue is empty, and that ends
        // the loop.
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len && name_ == event->name)
                    ++count_;
                // Events vary in length: `len` is the size of the name with its padding. A
                // 13-character name is padded to 16 bytes, which after the 16-byte header makes a
                // step of 32.
                p += sizeof(inotify_event) + event->len;
            }
    }

    // Declared ahead of `notifier_`, which is built from it; members are initialised in order of
    // declaration.
    int fd_;
    std::string name_;
    QSocketNotifier notifier_;
    int count_ = 0;
};

// Another program's window below ours (tests/support/slow_window.cpp), which draws itself
// only `delay_ms` after each exposure; closed with this object.
class SlowWindow {
  public:
    // The mask drops the alpha byte, so qRgb(0x20, 0x40, 0x60) is passed on as "204060".
    SlowWindow(QRect geometry, QRgb colour, int delay_ms)
        : colour_(colour), at_(geometry.center()) {
        program_.start(SLOW_WINDOW,
                       {QString::number(geometry.x()), QString::number(geometry.y()),
                        QString::number(geometry.width()), QString::number(geometry.height()),
                        QString::number(colour & 0xffffff, 16), QString::number(delay_ms)});
    }
    ~SlowWindow() {
        program_.kill();
        // Waits for the end, so that the window is gone from the screen before the next case and
        // QProcess is not destroyed while its program runs.
        program_.waitForFinished();
    }
    // A started process has not necessarily drawn anything, so this polls the screen at the
    // window's centre until the colour is there. False when it does not appear in time.
    bool shown() const {
        return QTest::qWaitFor([this] {
            return QGuiApplication::primaryScreen()
                       ->grabWindow(0, at_.x(), at_.y(), 1, 1)
                       .toImage()
                       .pixel(0, 0) == colour_;
        });
    }

  private:
    QProcess program_;
    QRgb colour_;
    QPoint at_;
};

} // namespace

class TestCaptureController : public QObject {
    Q_OBJECT

    TestProfile profile_;
    // The built-in cloud entry uploads here, signed out.
    std::unique_ptr<ServiceStandIn> service_;
    std::unique_ptr<Glimbrel> controller_;

    std::size_t uploads() const { return service_->requests("/files/upload").size(); }

    // Uploads go to the built-in entry again (an earlier case chose a missing server).
    static void upload_to_the_cloud() {
        // Loads, changes one key and saves, so that the other settings survive.
        auto record = glimbrel::settings::load_settings();
        record["active_server_id"] = "glimbrel";
        glimbrel::settings::save_settings(record);
    }

    void close_editors() {
        // An entry can be null when its editor is already gone, hence the check.
        for (const auto& editor : controller_->editors)
            if (editor)
                editor->close();
    }

    void start(const glimbrel::settings::Record& hotkeys = glimbrel::settings::Record::object(),
               bool include_own_windows = true) {
        // The record is saved before the controller is made, because the controller registers its
        // hotkeys from the settings. With no arguments the hotkeys are an empty object and every
        // action gets its default.
        auto record = glimbrel::settings::load_settings();
        record["hotkeys"] = hotkeys;
        record["capture_include_own_windows"] = include_own_windows;
        glimbrel::settings::save_settings(record);
        controller_ = std::make_unique<Glimbrel>(qApp);
        qApp->setProperty(glimbrel::widgets::CONTROLLER_PROPERTY,
                          QVariant::fromValue<QObject*>(controller_.get()));
    }

  private slots:
    void initTestCase() {
        service_ = std::make_unique<ServiceStandIn>();
        // The service address is read once per process, so it is set before any call.
        qputenv("GLIMBREL_API_BASE", service_->base_url().c_str());
    }

    // Clears the requests of the case before, so uploads() starts from zero.
    void init() { service_->reset(); }

    void cleanup() {
        // Also runs after a failed case, possibly one that never reached start(), so there may be
        // no controller.
        if (controller_)
            controller_->cleanup();
        controller_.reset();
        // Lets the event loop finish what the closed controller left pending before the next case
        // starts.
        QTest::qWait(50);
    }

    void hotkeys_drive_every_capture_mode() {
        start();
        QSignalSpy completed(controller_.get(), &Glimbrel::capture_completed);

        QVERIFY(xdotool({"key", "ctrl+alt+5"}));
        QVERIFY(ready_selector());
        // Both corners belong to the selection: from 100 to 299 is 200 pixels across, and from 100
        // to 199 is 100 down.
        QVERIFY(xdotool({"mousemove", "100", "100", "mousedown", "1", "mousemove", "200", "150",
                         "mousemove", "299", "199", "mouseup", "1"}));
        QTRY_COMPARE(completed.count(), 1);
        QCOMPARE(completed.at(0).at(0).value<QImage>().size(), QSize(200, 100));
        QVERIFY(!visible_selector());

        // A click takes the whole desktop and leaves the previous area as it was.
        QVERIFY(xdotool({"key", "ctrl+alt+5"}));
        QVERIFY(ready_selector());
        QVERIFY(xdotool({"mousemove", "700", "500", "click", "1"}));
        QTRY_COMPARE(completed.count(), 2);
        QCOMPARE(completed.at(1).at(0).value<QImage>().size(), QSize(1920, 1080));

        // Had the click been stored as the previous area, this capture would be 1920x1080 instead
        // of 200x100.
        tray_action(*controller_, "Capture previous area")->trigger();
        QTRY_COMPARE(completed.count(), 3);
        QCOMPARE(completed.at(2).at(0).value<QImage>().size(), QSize(200, 100));

        QVERIFY(xdotool({"key", "ctrl+alt+6"}));
        QTRY_COMPARE(completed.count(), 4);
        const QImage full = completed.at(3).at(0).value<QImage>();
        QCOMPARE(full.size(), QSize(1920, 1080));
        QCOMPARE(full.devicePixelRatio(), 1.0);

        QVERIFY(xdotool({"key", "ctrl+alt+7"}));
        QVERIFY(ready_selector());
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY(!visible_selector());
        // Gives a wrongly sent signal time to arrive before the count is compared.
        QTest::qWait(100);
        QCOMPARE(completed.count(), 4);
    }

    // Ctrl+Alt+7 then Escape: the next editor, opened on a file, does not upload. The next
    // Ctrl+Alt+7 with a selection does, on the settings its capture read once.
    void an_upload_request_ends_with_its_capture() {
        start();
        // A bare server window, which reads no settings of its own.
        glimbrel::editor::set_dialog_makers({.upload_config = [](QWidget* parent) -> QWidget* {
                                                 auto* dialog = new QDialog(parent);
                                                 dialog->setObjectName("upload_config_dialog");
                                                 return dialog;
                                             },
                                             .settings = {},
                                             .shortcuts = {},
                                             .tutorial = {}});
        // With an id that matches no server, an upload attempt opens the window made above, which
        // is what upload_attempted() looks for.
        auto record = glimbrel::settings::load_settings();
        record["active_server_id"] = "no-such-server";
        glimbrel::settings::save_settings(record);
        QSignalSpy completed(controller_.get(), &Glimbrel::capture_completed);
        QVERIFY(xdotool({"key", "ctrl+alt+7"}));
        QVERIFY(ready_selector());
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY(!visible_selector());
        const auto image = scratch_dir("open") / "shot.png";
        QImage(40, 30, QImage::Format_RGB32).save(QString::fromStdString(image.string()));
        controller_->open_image_path(QString::fromStdString(image.string()));
        QCOMPARE(controller_->editors.size(), 1);
        // Well past the 200 ms after which an editor with a pending upload would start it, so a
        // request left over from the cancelled capture would show.
        QTest::qWait(500);
        QVERIFY(!upload_attempted());

        // Made only now, so the reads by the first capture and by the opened file are not in the
        // count.
        SettingsReads reads;
        QVERIFY(xdotool({"key", "ctrl+alt+7"}));
        QVERIFY(ready_selector());
        QVERIFY(xdotool({"mousemove", "100", "100", "mousedown", "1", "mousemove", "200", "150",
                         "mouseup", "1"}));
        QTRY_COMPARE(completed.count(), 1);
        QTRY_VERIFY(upload_attempted());
        QCOMPARE(reads.count(), 1);
        for (const auto& editor : controller_->editors)
            if (editor)
                editor->close();
    }

    void a_second_press_during_a_capture_is_ignored() {
        start();
        QSignalSpy completed(controller_.get(), &Glimbrel::capture_completed);
        // One xdotool call sends both presses back to back, so that the second comes while the
        // first capture is still under way.
        QVERIFY(xdotool({"key", "ctrl+alt+6", "ctrl+alt+6"}));
        QTRY_COMPARE(completed.count(), 1);
        QTest::qWait(300);
        QCOMPARE(completed.count(), 1);
    }

    void previous_area_needs_a_region_first() {
        start();
        QSignalSpy balloons(controller_.get(), &Glimbrel::balloon_shown);
        QSignalSpy completed(controller_.get(), &Glimbrel::capture_completed);
        tray_action(*controller_, "Capture previous area")->trigger();
        QCOMPARE(balloons.count(), 1);
        QCOMPARE(balloons.at(0).at(0).toString(), QStringLiteral("Glimbrel"));
        QCOMPARE(balloons.at(0).at(1).toString(),
                 QStringLiteral("No previous capture area. Take a region capture first."));
        QCOMPARE(balloons.at(0).at(2).value<QSystemTrayIcon::MessageIcon>(),
                 QSystemTrayIcon::Information);
        QCOMPARE(balloons.at(0).at(3).toInt(), 3000);
        QTest::qWait(200);
        QCOMPARE(completed.count(), 0);
    }

    // An unparsable string falls back to the id's default; a valid one replaces it.
    void configured_combinations() {
        // "Ctrl+Alt" names no key, so the region action stays on Ctrl+Alt+5. The fullscreen string
        // is valid, so Ctrl+Alt+6 must do nothing and Ctrl+Shift+F9 must capture.
        start({{"region", "Ctrl+Alt"}, {"fullscreen", "Ctrl+Shift+F9"}});
        QSignalSpy completed(controller_.get(), &Glimbrel::capture_completed);
        QVERIFY(xdotool({"key", "ctrl+alt+5"}));
        QVERIFY(ready_selector());
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY(!visible_selector());
        QVERIFY(xdotool({"key", "ctrl+alt+6"}));
        QTest::qWait(300);
        QCOMPARE(completed.count(), 0);
        QVERIFY(xdotool({"key", "ctrl+shift+F9"}));
        QTRY_COMPARE(completed.count(), 1);
    }

    // "Upload..." uploads its file once, 200 ms after its editor opened.
    void upload_dialog_file_uploads_once_after_200_ms() {
        start();
        upload_to_the_cloud();
        const auto image = scratch_dir("upload") / "shot.png";
        QImage(40, 30, QImage::Format_RGB32).save(QString::fromStdString(image.string()));
        QElapsedTimer opened;
        controller_->upload_image_path(QString::fromStdString(image.string()));
        opened.start();
        QCOMPARE(controller_->editors.size(), 1);
        // 120 ms falls inside the delay, so no request may have arrived yet. The 500 ms wait
        // further down would bring a second upload to light.
        QTest::qWait(120);
        QCOMPARE(uploads(), std::size_t(0));
        QTRY_COMPARE_WITH_TIMEOUT(uploads(), std::size_t(1), 5000);
        QVERIFY(opened.elapsed() >= 200);
        QTest::qWait(500);
        QCOMPARE(uploads(), std::size_t(1));
        close_editors();
    }

    // A second Ctrl+Alt+7 while the first one's selection is on screen is no second
    // request: the drag uploads once.
    void upload_hotkey_twice_then_a_drag_uploads_once() {
        start();
        upload_to_the_cloud();
        QSignalSpy completed(controller_.get(), &Glimbrel::capture_completed);
        QVERIFY(xdotool({"key", "ctrl+alt+7"}));
        QVERIFY(ready_selector());
        QVERIFY(xdotool({"key", "ctrl+alt+7"}));
        // Time for the second press to be handled while the overlay is up, before the drag ends
        // the selection.
        QTest::qWait(200);
        QVERIFY(xdotool({"mousemove", "100", "100", "mousedown", "1", "mousemove", "200", "150",
                         "mouseup", "1"}));
        QTRY_COMPARE(completed.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(uploads(), std::size_t(1), 5000);
        QTest::qWait(500);
        QCOMPARE(uploads(), std::size_t(1));
        QCOMPARE(controller_->editors.size(), 1);
        close_editors();
    }

    // A new editor puts its picture on the clipboard unless the setting says no.
    void screenshot_on_the_clipboard_data() {
        QTest::addColumn<bool>("auto_copy");
        QTest::newRow("copied") << true;
        QTest::newRow("not copied") << false;
    }
    void screenshot_on_the_clipboard() {
        QFETCH(bool, auto_copy);
        start();
        auto record = glimbrel::settings::load_settings();
        record["auto_copy_screenshot"] = auto_copy;
        glimbrel::settings::save_settings(record);
        // A known text makes the two rows distinct: it must be replaced by the picture in one and
        // still be there in the other.
        QGuiApplication::clipboard()->setText("before");
        QSignalSpy completed(controller_.get(), &Glimbrel::capture_completed);
        QVERIFY(xdotool({"key", "ctrl+alt+6"}));
        QTRY_COMPARE(completed.count(), 1);
        QTest::qWait(300);
        const QImage copied = QGuiApplication::clipboard()->image();
        if (auto_copy) {
            const QImage shot = completed.at(0).at(0).value<QImage>();
            // Images of different formats never compare equal, so the clipboard's copy is first
            // brought to the format of the shot.
            QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), shot);
            // Another program pastes the same picture, also once the editor is closed.
            for (int pass = 0; pass < 2; ++pass) {
                // The first pass reads the clipboard with the editor open. It then closes the
                // editor, so the second pass shows that the picture does not depend on that
                // window.
                QCOMPARE(QImage::fromData(paste("image/png"), "PNG")
                             .convertToFormat(QImage::Format_RGB32),
                         shot);
                close_editors();
                QTRY_VERIFY(controller_->editors.isEmpty());
            }
        } else {
            QVERIFY(copied.isNull());
            QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        }
        close_editors();
    }

    // A combination an earlier action took is refused like one another program holds: the
    // first action keeps it, the second has none and says so.
    void a_combination_set_twice_is_reported() {
        start({{"region", "Ctrl+Alt+8"}, {"fullscreen", "ctrl + alt + 8"}});
        QSignalSpy balloons(controller_.get(), &Glimbrel::balloon_shown);
        QSignalSpy completed(controller_.get(), &Glimbrel::capture_completed);
        QTRY_COMPARE_WITH_TIMEOUT(balloons.count(), 1, 3000);
        QCOMPARE(balloons.at(0).at(1).toString(),
                 QStringLiteral("Could not register: ctrl + alt + 8 (already used by Glimbrel's "
                                "Capture area)\nChoose other keys in Settings → Hotkeys, or "
                                "close the program that holds them and restart Glimbrel."));
        QVERIFY(tray_action(*controller_, "Capture area\tCtrl+Alt+8"));
        QVERIFY(tray_action(*controller_, "Capture fullscreen"));

        QVERIFY(xdotool({"key", "ctrl+alt+8"}));
        QVERIFY(ready_selector());
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY(!visible_selector());
        QVERIFY(xdotool({"key", "ctrl+alt+6"}));
        QTest::qWait(300);
        QCOMPARE(completed.count(), 0);
    }

    // The tray's entries name the combinations in force, and follow a new registration.
    void tray_labels_follow_the_hotkeys() {
        start({{"region", "ctrl + shift + f9"}});
        QVERIFY(tray_action(*controller_, "Capture area\tCtrl+Shift+F9"));
        QVERIFY(tray_action(*controller_, "Capture fullscreen\tCtrl+Alt+6"));
        QVERIFY(tray_action(*controller_, "Open from clipboard\tCtrl+Alt+1"));
        QVERIFY(tray_action(*controller_, "Open latest image\tCtrl+Alt+0"));

        auto record = glimbrel::settings::load_settings();
        record["hotkeys"] = {{"region", "Alt+Shift+K"}, {"open_latest", "Ctrl+Alt"}};
        glimbrel::settings::save_settings(record);
        controller_->reregister_hotkeys();
        QVERIFY(tray_action(*controller_, "Capture area\tAlt+Shift+K"));
        QVERIFY(tray_action(*controller_, "Open latest image\tCtrl+Alt+0"));
        // A later plain start is reminded of the combination in force.
        QSignalSpy balloons(controller_.get(), &Glimbrel::balloon_shown);
        controller_->remind_running();
        QCOMPARE(balloons.size(), 1);
        QCOMPARE(balloons[0][1].toString(),
                 QString("Glimbrel is already running — press Alt+Shift+K to capture"));
        QSignalSpy completed(controller_.get(), &Glimbrel::capture_completed);
        QVERIFY(xdotool({"key", "alt+shift+k"}));
        QVERIFY(ready_selector());
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY(!visible_selector());
    }

    // The program's own windows are in the picture, or hidden for the grab and back after.
    void own_windows_in_the_picture_data() {
        QTest::addColumn<bool>("include");
        QTest::newRow("included") << true;
        QTest::newRow("left out") << false;
    }
    void own_windows_in_the_picture() {
        QFETCH(bool, include);
        start(glimbrel::settings::Record::object(), include);
        QSignalSpy completed(controller_.get(), &Glimbrel::capture_completed);
        // Covers the area of our window completely and redraws 40 ms after being exposed, so a
        // grab taken right after hiding ours would miss its colour.
        SlowWindow below(QRect(250, 150, 400, 300), qRgb(0x20, 0x40, 0x60), 40);
        QVERIFY(below.shown());
        Quadrants window;
        QVERIFY(set_scene("#204060", {{&window, QRect(300, 200, 200, 100)}}));
        QVERIFY(xdotool({"key", "ctrl+alt+6"}));
        QTRY_COMPARE(completed.count(), 1);
        const QImage shot = completed.at(0).at(0).value<QImage>();
        // The point lies 10 pixels inside our window's top left corner: red when the window is in
        // the picture, otherwise the colour of the one below.
        QCOMPARE(shot.pixel(310, 210), include ? qRgb(255, 0, 0) : qRgb(0x20, 0x40, 0x60));
        QVERIFY(window.isVisible());
    }

    // An entry of the tray's menu starts a capture as the menu closes: nothing of the menu
    // is in the picture, which shows the window of another program below, however late
    // that program draws it again.
    void the_closed_tray_menu_is_not_in_the_picture() {
        start();
        QSignalSpy completed(controller_.get(), &Glimbrel::capture_completed);
        SlowWindow below(QRect(100, 100, 800, 640), qRgb(255, 0, 0), 15);
        QVERIFY(below.shown());
        QMenu* menu = controller_->tray->contextMenu();
        menu->popup(QPoint(150, 150));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::qWait(200);
        QAction* entry = tray_action(*controller_, "Capture fullscreen\tCtrl+Alt+6");
        QVERIFY(entry);
        const QRect shown = menu->geometry();
        const QPoint at = menu->mapToGlobal(menu->actionGeometry(entry).center());
        QVERIFY(
            xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
        QTRY_COMPARE(completed.count(), 1);
        const QImage shot = completed.at(0).at(0).value<QImage>();
        QVERIFY(QRect(100, 100, 800, 640).contains(shown));
        for (int y = shown.top(); y <= shown.bottom(); ++y)
            for (int x = shown.left(); x <= shown.right(); ++x)
                if (shot.pixel(x, y) != qRgb(255, 0, 0))
                    QFAIL(qPrintable(QString("menu pixel at %1, %2").arg(x).arg(y)));
        close_editors();
    }

    // While a recording is under way the combination is recorded, not acted on.
    void recording_suspends_the_hotkeys() {
        start();
        QSignalSpy completed(controller_.get(), &Glimbrel::capture_completed);
        glimbrel::hotkeys::HotkeyCapture button(QStringLiteral("Ctrl+Alt+9"));
        button.move(600, 400);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // The first click starts recording; from then until it ends, the controller must leave the
        // keys to the button.
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(button.capturing());
        QVERIFY(xdotool({"key", "ctrl+alt+5"}));
        QTRY_COMPARE(button.hotkey(), QStringLiteral("Ctrl+Alt+5"));
        QTest::qWait(200);
        QVERIFY(!visible_selector());

        // A recording ended by Escape must give the hotkeys back too: the same combination then
        // opens the overlay again.
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY(!button.capturing());
        QVERIFY(xdotool({"key", "ctrl+alt+5"}));
        QVERIFY(ready_selector());
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY(!visible_selector());
        QCOMPARE(completed.count(), 0);
    }

    // A second running copy finds every combination held by the first.
    void second_copy_reports_every_combination_in_use() {
        TestProfile other_profile;
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(GLIMBREL_BINARY, {});
        QVERIFY(first.waitForStarted());
        // Ready once its grab of Ctrl+Alt+5 makes the overlay appear.
        QVERIFY(QTest::qWaitFor(
            [] {
                xdotool({"key", "ctrl+alt+5"});
                QTest::qWait(300);
                return run("sh", {"-c", "xwininfo -root -tree | grep -q '1922x1082+-1+-1'"});
            },
            15000));
        QVERIFY(xdotool({"key", "Escape"}));

        start();
        QSignalSpy balloons(controller_.get(), &Glimbrel::balloon_shown);
        QTRY_COMPARE_WITH_TIMEOUT(balloons.count(), 1, 3000);
        first.kill();
        first.waitForFinished();
        QCOMPARE(balloons.at(0).at(0).toString(), QStringLiteral("Glimbrel — Hotkey Warning"));
        QCOMPARE(balloons.at(0).at(1).toString(),
                 QStringLiteral("Could not register: Ctrl+Alt+5 (already used by another "
                                "program), Ctrl+Alt+6 (already used by another program), "
                                "Ctrl+Alt+7 (already used by another program), Ctrl+Alt+1 "
                                "(already used by another program), Ctrl+Alt+0 (already used by "
                                "another program)\nChoose other keys in Settings → Hotkeys, or "
                                "close the program that holds them and restart Glimbrel."));
        QCOMPARE(balloons.at(0).at(2).value<QSystemTrayIcon::MessageIcon>(),
                 QSystemTrayIcon::Warning);
        QCOMPARE(balloons.at(0).at(3).toInt(), 5000);
    }
};

QTEST_MAIN(TestCaptureController)
#include "test_capture_controller.moc"
