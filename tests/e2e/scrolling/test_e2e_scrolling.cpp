// The real glimbrel scrolls another program's list under the test session's X server: the
// area is selected with xdotool, the program turns the wheel itself, and the picture the
// editor saves must be the list as that program draws it, row for row.
#include "e2e_process.h"
#include "test_profile.h"

#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

using glimbrel::test::overlay_shown;
using glimbrel::test::poll;
using glimbrel::test::run;

void xdotool(const QString& arguments) {
    run("xdotool", arguments.split(' ', Qt::SkipEmptyParts));
}

std::optional<QString> window_named(const QRegularExpression& name) {
    for (const QString& id : glimbrel::test::visible_window_ids())
        if (name.match(run("xdotool", {"getwindowname", id}).trimmed()).hasMatch())
            return id;
    return std::nullopt;
}

QImage rgb(const QString& path) {
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// Rows of `picture` from `top` on that differ from `expected`, outside the columns `skip`.
int differing_rows(const QImage& picture, const QImage& expected, int top = 0,
                   std::pair<int, int> skip = {0, 0}) {
    int rows = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if ((x < skip.first || x >= skip.second) &&
                picture.pixel(x, top + y) != expected.pixel(x, y)) {
                ++rows;
                break;
            }
    return rows;
}

} // namespace

class TestE2eScrolling : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;
    QProcess app;
    QProcess list;
    QDir folder;
    int scale = 1;

    // Starts the list program and gives the area to capture, in device pixels.
    QRect show_list(const QStringList& arguments) {
        list.start(SCROLL_LIST, arguments + QStringList{"--dump", folder.path()});
        if (!list.waitForStarted())
            return {};
        QByteArray line;
        poll(10000, [&] {
            list.waitForReadyRead(100);
            line += list.readAllStandardOutput();
            return line.contains('\n');
        });
        const QStringList words = QString::fromLatin1(line).split(' ');
        if (words.size() != 5 || words[0] != "area")
            return {};
        return {words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt()};
    }

    // `glimbrel capture scrolling`, a drag over `area` less its outermost device pixels
    // (with Alt held, so that its edges do not snap onto the window's), and the saved picture. The
    // overlay takes whole logical pixels; at scale 2 its edges fall on odd device pixels, and the
    // inset is one the drag can reach at every scale.
    QImage capture(const QRect& area, const std::function<void()>& meanwhile = {}) {
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(GLIMBREL_BINARY, {"capture", "scrolling"});
        if (!app.waitForStarted() || !poll(15000, overlay_shown))
            return {};
        const QPoint first = area.topLeft() + QPoint(scale, scale);
        const QPoint last = area.bottomRight() - QPoint(1, 1);
        xdotool(QString("keydown alt mousemove %1 %2 mousedown 1 mousemove %3 %4 mousemove %5 %6")
                    .arg(first.x())
                    .arg(first.y())
                    .arg(area.center().x())
                    .arg(area.center().y())
                    .arg(last.x())
                    .arg(last.y()));
        xdotool("mouseup 1 keyup alt");
        if (meanwhile)
            meanwhile();
        if (!poll(60000, [] {
                return window_named(QRegularExpression("^Glimbrel \\d\\d:\\d\\d:\\d\\d$"));
            }))
            return {};
        xdotool("key ctrl+s");
        const auto dialog =
            poll(5000, [] { return window_named(QRegularExpression("^Save Screenshot$")); });
        if (!dialog)
            return {};
        xdotool("windowfocus --sync " + *dialog);
        xdotool("key Return");
        const auto saved = poll(10000, [&]() -> std::optional<QString> {
            const QStringList found = folder.entryList({"*.png"}, QDir::Files);
            for (const QString& name : found)
                if (name != "list.png" && name != "view.png")
                    return folder.filePath(name);
            return std::nullopt;
        });
        return saved ? rgb(*saved) : QImage();
    }

    // The area as first shown, less its outermost pixels, as the drag selects it.
    QImage inner_view() const {
        const QImage view = rgb(folder.filePath("view.png"));
        return view.copy(view.rect().adjusted(1, 1, -1, -1));
    }

    QString log() const {
        QFile file(QString::fromStdString((profile.user_dir() / "glimbrel.log").string()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

  private slots:
    void initTestCase() {
        scale = qEnvironmentVariableIntValue("QT_SCALE_FACTOR");
        scale = scale > 0 ? scale : 1;
    }

    void init() {
        const auto dir =
            glimbrel::test::scratch_dir(std::string(QTest::currentTestFunction()) + "-" +
                                        (QTest::currentDataTag() ? QTest::currentDataTag() : ""));
        folder = QDir(QString::fromStdString(dir.string()));
        glimbrel::test::skip_first_run_welcome();
        auto record = glimbrel::settings::load_settings();
        record["save_dir"] = dir.string();
        record["image_format"] = "png";
        glimbrel::settings::save_settings(record);
    }

    void cleanup() {
        for (QProcess* process : {&app, &list})
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
    }

    void stitches_the_whole_list_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("header");
        QTest::newRow("notch of a line") << QStringList{"--step", "24"} << false;
        QTest::newRow("notch across lines") << QStringList{"--step", "17", "--lag", "150"} << false;
        QTest::newRow("fixed bar with a caret") << QStringList{"--step", "17", "--header"} << true;
    }
    void stitches_the_whole_list() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, header);
        const QRect area = show_list(arguments);
        QVERIFY2(area.isValid(), "the list program gave no area");
        const QImage picture = capture(area);
        QVERIFY2(!picture.isNull(), "no picture was saved from the editor");

        // The selection leaves out the outermost pixels of the area: the list's first row
        // when the bar is not above it, and its last.
        const QImage list = rgb(folder.filePath("list.png"));
        const int bar = header ? 40 * scale - 1 : 0;
        const QImage whole =
            list.copy(1, header ? 0 : 1, list.width() - 2, list.height() - (header ? 1 : 2));
        QCOMPARE(picture.width(), whole.width());
        QCOMPARE(picture.height(), bar + whole.height());
        // The bar once, at the top, whatever its caret showed; then every row of the list.
        const int caret = 62 * scale - 1;
        QCOMPARE(differing_rows(picture, inner_view().copy(0, 0, whole.width(), bar), 0,
                                {caret, caret + 2 * scale}),
                 0);
        QCOMPARE(differing_rows(picture, whole, bar), 0);
    }

    void a_list_that_cannot_scroll_gives_one_view() {
        const QRect area = show_list({"--lines", "8"});
        QVERIFY(area.isValid());
        const QImage picture = capture(area);
        QVERIFY(!picture.isNull());
        QCOMPARE(picture, inner_view());
    }

    // "By hand" stops the wheel turns; each view the user scrolls to is added once the area
    // settles, and Stop ends the capture there. The buttons are clicked: keys would go to
    // the list's window, which has the focus.
    void scrolled_by_hand() {
        const QRect area = show_list({"--step", "30"});
        QVERIFY(area.isValid());
        const QRegularExpression bar_title("^Glimbrel — Scrolling capture, (\\d+) px$");
        QString bar;
        const auto height = [&] {
            return bar_title.match(run("xdotool", {"getwindowname", bar}).trimmed())
                .captured(1)
                .toInt();
        };
        // "By hand" leads the bar, "Stop" ends it.
        const auto click_bar = [&](bool stop) {
            const auto window = glimbrel::test::describe(bar);
            QVERIFY(window);
            const QRect g = window->geometry;
            const int x = stop ? g.right() - 10 * scale : g.left() + 14 * scale;
            xdotool(QString("mousemove %1 %2 click 1").arg(x).arg(g.center().y()));
        };
        int before = 0;
        const QImage picture = capture(area, [&] {
            QVERIFY(poll(5000, [&] { return (bar = window_named(bar_title).value_or("")) != ""; }));
            click_bar(false);
            for (int turn = 0; turn < 3; ++turn) {
                before = height();
                xdotool(QString("mousemove %1 %2 click 5")
                            .arg(area.center().x())
                            .arg(area.center().y()));
                QVERIFY(poll(5000, [&] { return height() > before; }));
            }
            before = height();
            click_bar(true);
        });
        QVERIFY(!picture.isNull());
        const QImage list = rgb(folder.filePath("list.png"));
        QCOMPARE(picture.height(), before);
        QVERIFY2(picture.height() < list.height() / 2, "the wheel kept turning by itself");
        QCOMPARE(picture, list.copy(1, 1, list.width() - 2, picture.height()));
    }

    // The message, and what was stitched before the animation broke the match (an animation
    // that the machine's load holds still for a moment may let a step through).
    void an_animation_stops_with_the_message() {
        const QRect area = show_list({"--animate"});
        QVERIFY(area.isValid());
        const QImage picture = capture(area);
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.width(), inner_view().width());
        QVERIFY(picture.height() < rgb(folder.filePath("list.png")).height());
        QVERIFY2(log().contains("scrolling does not explain"), qPrintable(log()));
    }
};

QTEST_MAIN(TestE2eScrolling)
#include "test_e2e_scrolling.moc"
