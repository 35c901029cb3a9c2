// The real glimbrel under the test session's X server, driven by xdotool and checked from
// outside: an annotated capture is on disk within a second of the edit, so a kill -9 loses
// nothing, and the next start reopens it (Ctrl+Shift+T in an editor) with the annotation as
// an object that can be deleted and brought back; `glimbrel quit` keeps an unsaved editor.
#include "e2e_process.h"
#include "kept_records.h"
#include "screen_pixels.h"
#include "test_profile.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <filesystem>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace {

using glimbrel::test::kept_records;
using glimbrel::test::poll;
using glimbrel::test::run;
using glimbrel::test::XWindow;
namespace fs = std::filesystem;

const QColor PICTURE_BLUE(0, 0, 200);
// The editor's starting colour, the middle of an arrow's shaft.
const QColor ARROW_RED(255, 59, 48);

void xdotool(const QString& arguments) {
    run("xdotool", arguments.split(' ', Qt::SkipEmptyParts));
}

// The program's editor windows: titled "Glimbrel" and the time they opened.
std::map<QString, XWindow> editors() {
    static const QRegularExpression title("^Glimbrel \\d\\d:\\d\\d:\\d\\d$");
    std::map<QString, XWindow> found;
    for (const QString& id : glimbrel::test::visible_window_ids())
        if (const auto window = glimbrel::test::describe(id);
            window && title.match(run("xdotool", {"getwindowname", id}).trimmed()).hasMatch())
            found[id] = *window;
    return found;
}

// An editor window that `before` did not hold.
std::optional<XWindow> new_editor(const std::map<QString, XWindow>& before) {
    for (const auto& [id, window] : editors())
        if (!before.contains(id))
            return window;
    return std::nullopt;
}

// A 400 x 300 picture opens at 100 %, its canvas below the 28-pixel top bar, centred across
// the window (which the toolbar makes wider than the picture).
QPoint canvas_point(const XWindow& editor, QPoint image) {
    return editor.geometry.topLeft() + QPoint((editor.geometry.width() - 400) / 2, 28) + image;
}

QStringList kinds_of(const nlohmann::json& record) {
    QStringList kinds;
    for (const auto& mark : record["annotations"])
        kinds << QString::fromStdString(mark.value("kind", ""));
    return kinds;
}

bool shows(QPoint at, const QColor& colour) {
    return glimbrel::test::near(glimbrel::test::on_screen(at), colour, 40);
}

} // namespace

class TestE2eRecent : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    const fs::path scratch_ = glimbrel::test::scratch_dir("recent");
    QString picture_;
    QProcess app_;

    fs::path captures() const { return profile_.user_dir() / "captures"; }

    std::optional<XWindow> start_with_an_editor() {
        const auto before = editors();
        app_.setProcessChannelMode(QProcess::ForwardedChannels);
        app_.start(GLIMBREL_BINARY, {"open", picture_});
        if (!app_.waitForStarted())
            return std::nullopt;
        return poll(15000, [&] { return new_editor(before); });
    }

    // Drags from `from` to `to` with the editor's arrow tool; returns once the arrow shows.
    bool draw_arrow(const XWindow& editor, QPoint from, QPoint to) {
        const QPoint start = canvas_point(editor, from);
        const QPoint end = canvas_point(editor, to);
        xdotool(QString("mousemove %1 %2 mousedown 1").arg(start.x()).arg(start.y()));
        for (int step = 1; step <= 6; ++step) {
            const QPoint at = start + (end - start) * step / 6;
            xdotool(QString("mousemove %1 %2").arg(at.x()).arg(at.y()));
        }
        const bool drawn = poll(3000, [&] { return shows((start + end) / 2, ARROW_RED); });
        xdotool("mouseup 1");
        return drawn;
    }

  private slots:
    void initTestCase() {
        glimbrel::test::skip_first_run_welcome();
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(PICTURE_BLUE);
        picture_ = QString::fromStdString((scratch_ / "shot.png").string());
        QVERIFY(picture.save(picture_));
    }

    void cleanup() {
        if (app_.state() != QProcess::NotRunning) {
            app_.kill();
            app_.waitForFinished();
        }
    }

    void killed_while_annotating_then_reopened_editable() {
        const auto editor = start_with_an_editor();
        QVERIFY2(editor, "`glimbrel open` showed no editor");
        QVERIFY2(draw_arrow(*editor, {60, 150}, {340, 150}), "the arrow never showed");
        // Within a second of the edit the capture holds the arrow.
        const auto kept = poll(1000, [&]() -> std::optional<std::string> {
            for (const auto& [id, record] : kept_records(captures()))
                if (kinds_of(record) == QStringList{"arrow"})
                    return id;
            return std::nullopt;
        });
        QVERIFY2(kept, "the arrow was not on disk a second after it was drawn");
        app_.kill();
        QVERIFY(app_.waitForFinished(5000));

        const auto second = start_with_an_editor();
        QVERIFY2(second, "the second start showed no editor");
        const QPoint middle = canvas_point(*second, {200, 150});
        QVERIFY(poll(3000, [&] { return shows(middle, PICTURE_BLUE); }));
        const auto before = editors();
        xdotool(QString("mousemove %1 %2 click 1").arg(middle.x()).arg(middle.y() + 100));
        xdotool("key ctrl+shift+t");
        const auto reopened = poll(5000, [&] { return new_editor(before); });
        QVERIFY2(reopened, "Ctrl+Shift+T reopened nothing");
        const QPoint arrow = canvas_point(*reopened, {200, 150});
        QVERIFY2(poll(3000, [&] { return shows(arrow, ARROW_RED); }),
                 "the reopened editor shows no arrow");

        // The arrow is an object again: selected and deleted, then brought back by undo.
        xdotool("key ctrl+a Delete");
        QVERIFY2(poll(3000, [&] { return shows(arrow, PICTURE_BLUE); }), "the arrow stayed");
        QVERIFY(poll(1000, [&] { return kinds_of(kept_records(captures())[*kept]).isEmpty(); }));
        // A second undo finds nothing older than the reopened state; the line drawn after it
        // shows that both undos were handled.
        xdotool("key ctrl+z ctrl+z");
        xdotool("key l");
        const QPoint line_from = canvas_point(*reopened, {60, 60});
        const QPoint line_to = canvas_point(*reopened, {340, 60});
        xdotool(QString("mousemove %1 %2 mousedown 1 mousemove %3 %4 mouseup 1")
                    .arg(line_from.x())
                    .arg(line_from.y())
                    .arg(line_to.x())
                    .arg(line_to.y()));
        QVERIFY(poll(1000, [&] { return kinds_of(kept_records(captures())[*kept]).size() == 2; }));
        QCOMPARE(kinds_of(kept_records(captures())[*kept]), (QStringList{"arrow", "line"}));
        QVERIFY(shows(arrow, ARROW_RED));
    }

    // No prompt, nothing lost: the capture is closed on disk with its arrow, owner-only.
    void quit_keeps_an_unsaved_editor() {
        const auto before = kept_records(captures());
        const auto editor = start_with_an_editor();
        QVERIFY2(editor, "`glimbrel open` showed no editor");
        QVERIFY2(draw_arrow(*editor, {80, 200}, {300, 100}), "the arrow never showed");
        const auto quit = glimbrel::test::run_to_end(GLIMBREL_BINARY, {"quit"});
        QCOMPARE(quit.code, 0);
        QVERIFY(app_.waitForFinished(10000));
        QCOMPARE(app_.exitCode(), 0);

        std::optional<nlohmann::json> added;
        for (const auto& [id, record] : kept_records(captures()))
            if (!before.contains(id))
                added = record;
        QVERIFY2(added, "quitting kept no capture");
        QCOMPARE(kinds_of(*added), QStringList{"arrow"});
        QVERIFY((*added)["closed"].get<long long>() > 0);
        for (const std::string& file :
             {added->value("id", "") + ".json", added->value("id", "") + ".1.png"}) {
            struct stat info {};
            QVERIFY(stat((captures() / file).c_str(), &info) == 0);
            QCOMPARE(info.st_mode & 0777, 0600u);
        }
    }
};

QTEST_MAIN(TestE2eRecent)
#include "test_e2e_recent.moc"
