// The real glimbrel under a window manager (openbox), driven with xdotool and read back from
// the X server: a pin shows exactly the pixels it was taken from, 1:1, where they were (from
// `glimbrel capture pin` and the adjustable overlay's P) or centred on the editor's canvas
// (Ctrl+P). The pattern under a pin is taken away before its pixels are read, so whatever
// shows them is the pin. Escape closes a pin, several stay open at once, and every pin's
// picture stays in recent captures after the pin closes and after the program quits.
#include "clipboard_paste.h"
#include "core/settings.h"
#include "e2e_process.h"
#include "kept_records.h"
#include "known_pattern.h"
#include "test_profile.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <optional>

namespace {

using glimbrel::test::kept_records;
using glimbrel::test::poll;
using glimbrel::test::run;
using glimbrel::test::XWindow;
namespace fs = std::filesystem;

// Where the pattern's window is asked to go, and where its pixels lie once the window
// manager has framed it.
const QRect ASKED(300, 200, 600, 400);
QRect PATTERN = ASKED;

void xdotool(const QString& arguments) {
    run("xdotool", arguments.split(' ', Qt::SkipEmptyParts));
}

const QImage& pattern() {
    static const QImage image = [] {
        QImage made(PATTERN.size(), QImage::Format_RGB32);
        for (int y = 0; y < made.height(); ++y)
            for (int x = 0; x < made.width(); ++x)
                made.setPixel(x, y, 0xff000000 | glimbrel::test::known_pattern_pixel(x, y));
        return made;
    }();
    return image;
}

QImage on_screen(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The pattern's pixels that lay under `area` (global coordinates).
QImage pattern_at(const QRect& area) {
    return pattern().copy(area.translated(-PATTERN.topLeft()));
}

// The pins on screen: their pictures, inside the 1-pixel border drawn without a compositor.
std::vector<QRect> pins() {
    std::vector<QRect> found;
    for (const QString& id :
         run("xdotool", {"search", "--onlyvisible", "--name", "^Pinned screenshot$"})
             .split('\n', Qt::SkipEmptyParts))
        if (const auto window = glimbrel::test::describe(id))
            found.push_back(window->geometry.adjusted(1, 1, -1, -1));
    return found;
}

// A pin that `before` did not show.
std::optional<QRect> new_pin(const std::vector<QRect>& before) {
    for (const QRect& pin : pins())
        if (std::find(before.begin(), before.end(), pin) == before.end())
            return pin;
    return std::nullopt;
}

std::optional<XWindow> new_editor(const QStringList& before) {
    static const QRegularExpression title("^Glimbrel \\d\\d:\\d\\d:\\d\\d$");
    for (const QString& id : glimbrel::test::visible_window_ids())
        if (!before.contains(id) &&
            title.match(run("xdotool", {"getwindowname", id}).trimmed()).hasMatch())
            return glimbrel::test::describe(id);
    return std::nullopt;
}

// Drags on the overlay from the first to the last pixel of `area`, again while `done` does
// not hold and the overlay stays: a press that comes before the overlay holds the pointer
// reaches the window below it.
template <typename Done> bool drag(const QRect& area, Done done) {
    // The overlay is on screen once it dims the pattern's last pixel, which no area covers.
    const QRect corner(PATTERN.bottomRight(), QSize(1, 1));
    if (!poll(5000, [&] { return on_screen(corner) != pattern_at(corner); }))
        return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        xdotool(QString("mousemove %1 %2 mousedown 1 mousemove %3 %4 mousemove %5 %6 mouseup 1")
                    .arg(area.left())
                    .arg(area.top())
                    .arg(area.center().x())
                    .arg(area.center().y())
                    .arg(area.right())
                    .arg(area.bottom()));
        if (poll(3000, done))
            return true;
        if (!glimbrel::test::overlay_shown())
            return false;
    }
    return false;
}

} // namespace

class TestE2ePin : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    QProcess openbox_;
    QProcess app_;
    // Another program's window showing the pattern; the server paints it.
    QProcess pattern_;
    // The areas pinned from the overlay, and the editor's picture.
    std::vector<QRect> pinned_;

    fs::path captures() const { return profile_.user_dir() / "captures"; }

    bool show_pattern() {
        pattern_.start(KNOWN_WINDOW, {QString::number(ASKED.x()), QString::number(ASKED.y()),
                                      QString::number(ASKED.width()),
                                      QString::number(ASKED.height()), "pattern", "pattern"});
        if (!pattern_.waitForStarted())
            return false;
        const auto placed = poll(5000, [] {
            const QString id =
                run("xdotool", {"search", "--onlyvisible", "--name", "^pattern$"}).trimmed();
            return id.isEmpty() || id.contains('\n') ? std::nullopt : glimbrel::test::describe(id);
        });
        if (!placed)
            return false;
        PATTERN = placed->geometry;
        // Its lowest rows, which no pin covers, are drawn.
        const QRect bottom(PATTERN.left(), PATTERN.bottom() - 99, PATTERN.width(), 100);
        return poll(5000, [&] { return on_screen(bottom) == pattern_at(bottom); });
    }

    // The pattern leaves the screen (its last pixel, which no pin covers, shows the root).
    bool hide_pattern() {
        pattern_.kill();
        pattern_.waitForFinished();
        const QRect corner(PATTERN.bottomRight(), QSize(1, 1));
        return poll(5000, [&] { return on_screen(corner) != pattern_at(corner); });
    }

    void set_take_on_release(bool take) {
        auto record = glimbrel::settings::load_settings();
        record["take_selection_on_release"] = take;
        glimbrel::settings::save_settings(record);
    }

    // The closed captures on disk whose picture is `picture`.
    int kept_closed(const QImage& picture) {
        int count = 0;
        for (const auto& [id, record] : kept_records(captures()))
            if (record.value("closed", 0) != 0 &&
                QImage(
                    QString::fromStdString(
                        (captures() /
                         (id + "." + std::to_string(record.value("picture_version", 1)) + ".png"))
                            .string()))
                        .convertToFormat(QImage::Format_RGB32) == picture)
                ++count;
        return count;
    }

  private slots:
    void initTestCase() {
        QVERIFY2(glimbrel::test::start_openbox(openbox_), "openbox did not take the display");
        auto record = glimbrel::settings::load_settings();
        record["splash_completed"] = true;
        glimbrel::settings::save_settings(record);
        app_.setProcessChannelMode(QProcess::ForwardedChannels);
        app_.start(GLIMBREL_BINARY, {});
        QVERIFY(app_.waitForStarted());
    }

    void cleanupTestCase() {
        for (QProcess* process : {&app_, &pattern_}) {
            process->kill();
            process->waitForFinished();
        }
        glimbrel::test::stop_openbox(openbox_);
    }

    void capture_pin_shows_the_area_where_it_was_and_escape_closes_it() {
        QVERIFY(show_pattern());
        QVERIFY2(glimbrel::test::press_until_overlay("ctrl+alt+5"), "the program never answered");
        xdotool("key Escape");
        QVERIFY(poll(3000, [] { return !glimbrel::test::overlay_shown(); }));

        const auto command = glimbrel::test::run_to_end(GLIMBREL_BINARY, {"capture", "pin"});
        QCOMPARE(command.code, 0);
        QVERIFY(poll(5000, glimbrel::test::overlay_shown));
        const QRect area(401, 251, 173, 109);
        QVERIFY2(drag(area, [] { return pins().size() == 1; }), "no pin showed");
        QCOMPARE(pins().front(), area);
        QVERIFY(hide_pattern());
        QVERIFY2(poll(3000, [&] { return on_screen(area) == pattern_at(area); }),
                 "the pin does not show its pixels 1:1");

        xdotool("key Escape");
        QVERIFY2(poll(3000, [] { return pins().empty(); }), "Escape left the pin open");
        QVERIFY(on_screen(area) != pattern_at(area));
        QVERIFY2(poll(5000, [&] { return kept_closed(pattern_at(area)) == 1; }),
                 "the closed pin's picture is not in recent captures");
    }

    // The selection stays adjustable until P takes it as a pin; it stays open for the quit.
    void overlay_p_pins_the_adjusted_selection() {
        set_take_on_release(false);
        QVERIFY(show_pattern());
        QVERIFY(glimbrel::test::press_until_overlay("ctrl+alt+5"));
        const QRect area(350, 230, 120, 90);
        // The adjusted selection shows the picture undimmed.
        const QRect inside(area.center(), QSize(1, 1));
        QVERIFY2(drag(area, [&] { return on_screen(inside) == pattern_at(inside); }),
                 "no adjustable selection");
        QVERIFY2(pins().empty(), "the release took the selection");
        xdotool("key Right p");
        const QRect moved = area.translated(1, 0);
        QVERIFY2(poll(5000, [] { return pins().size() == 1; }), "P pinned nothing");
        QCOMPARE(pins().front(), moved);
        QVERIFY(hide_pattern());
        QVERIFY2(poll(3000, [&] { return on_screen(moved) == pattern_at(moved); }),
                 "the pin does not show its pixels 1:1");
        pinned_.push_back(moved);
        set_take_on_release(true);
    }

    // Centred on the editor's canvas, where the editor shows the same picture: the pin is
    // dragged off it before its pixels are read.
    void editor_ctrl_p_pins_the_picture_centred_on_its_canvas() {
        QVERIFY(show_pattern());
        const QStringList windows = glimbrel::test::visible_window_ids();
        const auto before = pins();
        QCOMPARE(glimbrel::test::run_to_end(GLIMBREL_BINARY, {"capture", "region"}).code, 0);
        QVERIFY(poll(5000, glimbrel::test::overlay_shown));
        const QRect area(620, 330, 240, 160);
        QVERIFY2(drag(area, [&] { return new_editor(windows).has_value(); }), "no editor opened");
        const auto editor = new_editor(windows);
        QVERIFY(hide_pattern());
        xdotool("key ctrl+p");
        const auto pin = poll(5000, [&] { return new_pin(before); });
        QVERIFY2(pin, "Ctrl+P pinned nothing");
        QCOMPARE(pin->size(), area.size());
        QCOMPARE(pins().size(), before.size() + 1);

        const QPoint grip = pin->center();
        const QPoint by(-grip.x() + 100 + area.width() / 2, 0);
        xdotool(QString("mousemove %1 %2 mousedown 1 mousemove %3 %4 mousemove %5 %6 mouseup 1")
                    .arg(grip.x())
                    .arg(grip.y())
                    .arg(grip.x() + by.x() / 2)
                    .arg(grip.y())
                    .arg(grip.x() + by.x())
                    .arg(grip.y()));
        const QRect dragged = pin->translated(by);
        QVERIFY2(poll(3000, [&] { return new_pin(before) == dragged; }),
                 "the drag did not move it");
        QVERIFY2(poll(3000, [&] { return on_screen(dragged) == pattern_at(area); }),
                 "the pin does not show the editor's picture 1:1");

        // The menu's Copy puts the picture on the clipboard.
        xdotool(
            QString("mousemove %1 %2 click 3").arg(dragged.center().x()).arg(dragged.center().y()));
        QTest::qWait(300);
        xdotool("key Down Return");
        QVERIFY2(poll(5000,
                      [&] {
                          return QImage::fromData(glimbrel::test::paste("image/png"))
                                     .convertToFormat(QImage::Format_RGB32) == pattern_at(area);
                      }),
                 "the menu's Copy did not copy the picture");

        // One notch of the wheel zooms about the pointer; the notch back is 1:1 again.
        const QPoint pointer = dragged.topLeft() + QPoint(30, 20);
        xdotool(QString("mousemove %1 %2 click 4").arg(pointer.x()).arg(pointer.y()));
        QVERIFY2(poll(3000, [&] { return new_pin(before) && new_pin(before)->width() == 264; }),
                 "the wheel did not zoom to 110 %");
        QVERIFY(new_pin(before)->contains(pointer));
        QVERIFY(qAbs(new_pin(before)->left() - (pointer.x() - 33)) <= 1);
        xdotool("click 5");
        QVERIFY2(poll(3000, [&] { return new_pin(before) == dragged; }),
                 "the wheel back is not 1:1 where it was");
        QVERIFY(poll(3000, [&] { return on_screen(dragged) == pattern_at(area); }));

        xdotool("key Escape");
        QVERIFY2(poll(3000, [&] { return pins() == before; }), "Escape left the pin open");
    }

    // The pin still open at the quit keeps its picture, closed like an editor's capture.
    void quit_keeps_every_pin_s_picture() {
        QCOMPARE(pins().size(), pinned_.size());
        const auto quit = glimbrel::test::run_to_end(GLIMBREL_BINARY, {"quit"});
        QCOMPARE(quit.code, 0);
        QVERIFY(app_.waitForFinished(10000));
        QCOMPARE(app_.exitCode(), 0);
        for (const QRect& area : pinned_)
            QCOMPARE(kept_closed(pattern_at(area)), 1);
    }
};

QTEST_MAIN(TestE2ePin)
#include "test_e2e_pin.moc"
