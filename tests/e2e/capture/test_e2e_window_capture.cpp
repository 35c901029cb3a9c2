// The real glimbrel under a window manager (openbox) with two windows of known colours at
// known places, overlapping: the window mode outlines and takes the window under the
// pointer, a drag in the region mode snaps onto a window's edges while a click still takes
// the whole desktop, and "capture active-window" takes the focused window's frame. Each
// picture is read back from the clipboard, where the editor puts every capture, and quick
// save in its editor names the file after the window taken (red's UTF-8 title is hostile,
// blue has only the older WM_NAME).
#include "clipboard_paste.h"
#include "core/settings.h"
#include "e2e_process.h"
#include "screen_pixels.h"
#include "test_profile.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using glimbrel::test::on_screen;
using glimbrel::test::overlay_shown;
using glimbrel::test::poll;
using glimbrel::test::press_until_overlay;
using glimbrel::test::run;

namespace {

void xdotool(const QString& arguments) {
    run("xdotool", arguments.split(' ', Qt::SkipEmptyParts));
}

// A known window as the window manager placed it: its own area and the frame around it.
struct Placed {
    QString id;
    QRect client;
    QRect frame;
    QRgb colour;
};

int number_after(const QString& text, const QString& label) {
    return QRegularExpression(QRegularExpression::escape(label) + "\\s*(-?\\d+)")
        .match(text)
        .captured(1)
        .toInt();
}

std::optional<Placed> placed(const QString& title, QRgb colour) {
    const QString id = run("xdotool", {"search", "--name", "^" + title + "$"}).trimmed();
    if (id.isEmpty() || id.contains('\n'))
        return std::nullopt;
    const QString info = run("xwininfo", {"-id", id});
    const QRect client(number_after(info, "Absolute upper-left X:"),
                       number_after(info, "Absolute upper-left Y:"), number_after(info, "Width:"),
                       number_after(info, "Height:"));
    // left, right, top, bottom
    const auto extents = QRegularExpression("= (\\d+), (\\d+), (\\d+), (\\d+)")
                             .match(run("xprop", {"-id", id, "_NET_FRAME_EXTENTS"}));
    if (!extents.hasMatch() || client.isEmpty())
        return std::nullopt;
    const int l = extents.captured(1).toInt(), r = extents.captured(2).toInt(),
              t = extents.captured(3).toInt(), b = extents.captured(4).toInt();
    return Placed{id, client, client.adjusted(-l, -t, r, b), colour};
}

// Whether `picture` is exactly `window`'s frame: its size, and the window's colour in every
// pixel where the window's own area lies within the frame and the frame `above` (a window on
// top of it) does not.
QString differs_from_frame(const QImage& picture, const Placed& window, const QRect& above = {}) {
    if (picture.size() != window.frame.size())
        return QString("picture of %1x%2, frame of %3x%4")
            .arg(picture.width())
            .arg(picture.height())
            .arg(window.frame.width())
            .arg(window.frame.height());
    const QRect inside = window.client.translated(-window.frame.topLeft());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!above.contains(QPoint(x, y) + window.frame.topLeft()) &&
                (picture.pixel(x, y) & 0xffffff) != (window.colour & 0xffffff))
                return QString("pixel %1,%2 is %3").arg(x).arg(y).arg(picture.pixel(x, y), 0, 16);
    return {};
}

} // namespace

class TestE2eWindowCapture : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    QProcess openbox_;
    QList<QProcess*> windows_;
    QProcess app_;
    std::optional<Placed> red_, blue_;
    QByteArray last_clipboard_;
    QTemporaryDir save_dir_;
    QString last_editor_;

    // The next capture's picture, once the clipboard holds a new one.
    QImage next_picture() {
        const auto png = poll(10000, [this]() -> std::optional<QByteArray> {
            const QByteArray now = glimbrel::test::paste("image/png");
            if (now.isEmpty() || now == last_clipboard_)
                return std::nullopt;
            return now;
        });
        last_clipboard_ = png.value_or(QByteArray());
        return QImage::fromData(last_clipboard_, "PNG").convertToFormat(QImage::Format_RGB32);
    }

    // Ctrl+S in the editor the last capture opened, once it has the focus: the name of the
    // file it wrote at once.
    QString quick_saved_name() {
        static const QRegularExpression editor_title("^Glimbrel \\d\\d:\\d\\d:\\d\\d$");
        const auto editor = poll(5000, [this]() -> std::optional<QString> {
            const QString id = run("xdotool", {"getactivewindow"}).trimmed();
            if (id.isEmpty() || id == last_editor_ ||
                !editor_title.match(run("xdotool", {"getwindowname", id}).trimmed()).hasMatch())
                return std::nullopt;
            return id;
        });
        if (!editor)
            return "(no editor took the focus)";
        last_editor_ = *editor;
        const QDir folder(save_dir_.path());
        const QStringList before = folder.entryList(QDir::Files);
        xdotool("key ctrl+s");
        return poll(5000,
                    [&]() -> std::optional<QString> {
                        for (const QString& file : folder.entryList(QDir::Files))
                            if (!before.contains(file))
                                return file;
                        return std::nullopt;
                    })
            .value_or("(nothing saved)");
    }

  private slots:
    void initTestCase() {
        QVERIFY2(glimbrel::test::start_openbox(openbox_), "openbox did not take the display");
        // Blue starts second and lies over red's lower right corner.
        for (const QStringList& arguments :
             {QStringList{"200", "200", "400", "300", "ff0000", "known-red", "../../x Grüße"},
              QStringList{"500", "350", "400", "300", "0000ff", "known-blue"}}) {
            auto* window = new QProcess(this);
            window->start(KNOWN_WINDOW, arguments);
            QVERIFY(window->waitForStarted());
            windows_ << window;
            QVERIFY(poll(5000, [&] { return placed(arguments[5], 0).has_value(); }));
        }
        red_ = placed("known-red", qRgb(255, 0, 0));
        blue_ = placed("known-blue", qRgb(0, 0, 255));
        QVERIFY(red_ && blue_);
        QVERIFY2(red_->frame.intersects(blue_->frame), "the windows must overlap");

        auto record = glimbrel::settings::load_settings();
        record["splash_completed"] = true;
        // The window mode's hotkey id has no combination until the user gives one.
        record["hotkeys"]["window"] = "Ctrl+Alt+8";
        record["save_without_asking"] = true;
        record["save_dir"] = save_dir_.path().toStdString();
        record["file_name_pattern"] = "Glimbrel {title} {counter}";
        glimbrel::settings::save_settings(record);
        app_.setProcessChannelMode(QProcess::ForwardedChannels);
        app_.start(GLIMBREL_BINARY, {});
        QVERIFY(app_.waitForStarted());
    }

    void cleanupTestCase() {
        for (QProcess* process : QList<QProcess*>{&app_} + windows_) {
            process->kill();
            process->waitForFinished();
        }
        glimbrel::test::stop_openbox(openbox_);
    }

    // Over red's own part the outline takes red; a click takes exactly red's frame, the
    // part of blue over it included.
    void window_mode_outlines_and_takes_the_window_under_the_pointer() {
        xdotool("mousemove 10 600");
        QVERIFY2(press_until_overlay("ctrl+alt+8"), "Ctrl+Alt+8 never showed the overlay");
        const QPoint red_only = red_->client.topLeft() + QPoint(20, 20);
        const QPoint blue_only = blue_->client.bottomRight() - QPoint(20, 20);
        xdotool(QString("mousemove %1 %2").arg(red_only.x()).arg(red_only.y()));
        QVERIFY2(poll(3000,
                      [&] {
                          return on_screen(red_only) == QColor(255, 0, 0) &&
                                 on_screen(blue_only) != QColor(0, 0, 255);
                      }),
                 "the outline is not on red alone");
        xdotool("click 1");
        QVERIFY(poll(3000, [] { return !overlay_shown(); }));
        const QString wrong = differs_from_frame(next_picture(), *red_, blue_->frame);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(quick_saved_name(), QString("Glimbrel _.._x Grüße 1.png"));
    }

    // Corners dragged 5 and 4 pixels off blue's frame land on its edges, unless Alt is held,
    // which openbox also binds to moving windows with a drag.
    void region_drag_snaps_onto_window_edges_data() {
        QTest::addColumn<QString>("alt_down"); // before the press, during the drag, or never
        QTest::addColumn<bool>("snaps");
        QTest::addColumn<QString>("saved");
        QTest::newRow("snapped") << "" << true << "Glimbrel known-blue 1.png";
        QTest::newRow("Alt held from the press") << "press" << false << "Glimbrel known-blue 2.png";
        QTest::newRow("Alt pressed while dragging")
            << "drag" << false << "Glimbrel known-blue 3.png";
    }
    void region_drag_snaps_onto_window_edges() {
        QFETCH(QString, alt_down);
        QVERIFY(press_until_overlay("ctrl+alt+5"));
        const QRect frame = blue_->frame;
        const QPoint from = frame.topLeft() + QPoint(-5, 6);
        const QPoint to = frame.bottomRight() + QPoint(4, -3);
        const QString alt = QStringLiteral(" keydown alt ");
        xdotool(QString("mousemove %1 %2 %3 mousedown 1 mousemove %4 %5 %6 mousemove %7 %8 "
                        "mouseup 1 keyup alt")
                    .arg(from.x())
                    .arg(from.y())
                    .arg(alt_down == "press" ? alt : "")
                    .arg(frame.center().x())
                    .arg(frame.center().y())
                    .arg(alt_down == "drag" ? alt : "")
                    .arg(to.x())
                    .arg(to.y()));
        const QImage picture = next_picture();
        QFETCH(bool, snaps);
        if (snaps) {
            const QString wrong = differs_from_frame(picture, *blue_);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        } else {
            QCOMPARE(picture.size(), QRect(from, to).size());
        }
        QTEST(quick_saved_name(), "saved");
    }

    void region_click_still_takes_the_whole_desktop() {
        QVERIFY(press_until_overlay("ctrl+alt+5"));
        const QPoint inside = red_->client.center();
        xdotool(QString("mousemove %1 %2 click 1").arg(inside.x()).arg(inside.y()));
        QCOMPARE(next_picture().size(), QSize(1920, 1080));
        QCOMPARE(quick_saved_name(), QString("Glimbrel 1.png"));
    }

    void active_window_takes_the_focused_frame_without_the_overlay() {
        xdotool("windowactivate --sync " + red_->id);
        QVERIFY(
            poll(3000, [&] { return run("xdotool", {"getactivewindow"}).trimmed() == red_->id; }));
        const auto done = glimbrel::test::run_to_end(GLIMBREL_BINARY, {"capture", "active-window"});
        QCOMPARE(done.code, 0);
        const QString wrong = differs_from_frame(next_picture(), *red_, blue_->frame);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY(!overlay_shown());
        QCOMPARE(quick_saved_name(), QString("Glimbrel _.._x Grüße 2.png"));
    }
};

QTEST_MAIN(TestE2eWindowCapture)
#include "test_e2e_window_capture.moc"
