// The installed program timed from outside as a user meets it, the Windows build under Wine
// beside this build on X11:
//   - start to the icon in the tray (under Wine, Wine's shell docks it in the tray host);
//   - the region hotkey to the dimmed overlay on the X server's screen (a pixel of the
//     desktop read back until it darkens), and Escape to the desktop again;
//   - the fullscreen hotkey to the editor on screen, and its Ctrl+S to the whole PNG on disk.
// The first run of each is its own figure; the rest give median, min and max in
// milliseconds. bench/wine-program.sh makes the Wine session and installs the program:
//   bench/wine-program.sh [SCREEN]        e.g. 3840x2160x24; default 1920x1080x24
// and the same on X11, with a tray host:
//   GLIMBREL_TEST_SCREEN=1920x1080x24 scripts/test-session.sh
//       build/bench/bench_program_from_outside --x11 build/glimbrel
// Wine adds its own costs (its loader, its server, a window's trip through Wine's X11
// driver) and lacks some of Windows' (no DWM compositor, no Defender scan of a new file),
// so its figures compare builds under Wine, not Wine with Windows.
#include "bench_desktop.h"
#include "fake_input.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int RUNS = 8;
constexpr int WAIT_MS = 30000;
// Inside the desktop's left margin, which is background only; below the tray host's panel.
constexpr int PROBE_X = 2, PROBE_Y = 540;
constexpr int PANEL_HEIGHT = 40;

// Where the program runs and how it shows there.
struct Host {
    const char* name;
    QStringList launcher;  // put before the program's path
    QString program;       // the installed program
    QString icon_class;    // the X class of its icon's window in the tray host's panel
    QString window_class;  // of its other windows
    QString end_pattern;   // pgrep -f finds its running copy with it
    QString settings_file; // written before the first start
    QString shots;         // where Ctrl+S saves, as this side sees it
    QString shots_setting; // the same as the program names it
};

Host host;

QString run(const QString& program, const QStringList& arguments, int ms = 60000) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(ms);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The program with `arguments`, to its end.
void command(const QStringList& arguments) {
    const QStringList words = host.launcher + QStringList{host.program} + arguments;
    run(words.first(), words.mid(1));
}

// Milliseconds until `done` holds, or -1 after WAIT_MS.
double until(const QElapsedTimer& clock, const std::function<bool()>& done) {
    while (clock.elapsed() < WAIT_MS) {
        if (done())
            return clock.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
    }
    return -1;
}

// The program's icon: under Wine a window of Wine's shell (explorer.exe), inside the tray
// host's panel.
std::optional<QString> docked_icon() {
    static const QRegularExpression panel("(0x[0-9a-f]+) \"panel\": \\(\"panel\" \"trayer\"\\)");
    const QString panel_id = panel.match(run("xwininfo", {"-root", "-tree"})).captured(1);
    const QRegularExpression icon("(0x[0-9a-f]+) [^\\n]*\\(\"" +
                                  QRegularExpression::escape(host.icon_class) + "\"");
    const QString id = panel_id.isEmpty()
                           ? QString()
                           : icon.match(run("xwininfo", {"-id", panel_id, "-tree"})).captured(1);
    if (id.isEmpty() || !run("xwininfo", {"-id", id}).contains("IsViewable"))
        return std::nullopt;
    return id;
}

QStringList program_windows() {
    return run("xdotool", {"search", "--onlyvisible", "--classname", host.window_class})
        .split('\n', Qt::SkipEmptyParts);
}

bool dimmed() {
    const QImage pixel =
        QGuiApplication::primaryScreen()->grabWindow(0, PROBE_X, PROBE_Y, 1, 1).toImage();
    return !pixel.isNull() && qGray(pixel.pixel(0, 0)) < 200;
}

void press(const QString& keys, const QString& window) {
    run("xdotool", {"windowfocus", "--sync", window});
    run("xdotool", {"key", keys});
}

struct Figures {
    std::vector<double> values;
    void add(double ms) { values.push_back(ms); }
    void print(const char* name) const {
        if (values.empty())
            return;
        std::vector<double> rest(values.begin() + 1, values.end());
        const auto [min, max] = std::minmax_element(rest.begin(), rest.end());
        std::printf("%-34s first %7.1f", name, values.front());
        if (!rest.empty())
            std::printf("   median %7.1f  (min %.1f, max %.1f, %zu runs)", bench::median(rest),
                        *min, *max, rest.size());
        std::printf("\n");
    }
};

// The Windows build installed by `installer` into the Wine prefix WINEPREFIX.
std::optional<Host> wine_host(const QString& installer) {
    const QString drive_c = qEnvironmentVariable("WINEPREFIX") + "/drive_c";
    QStringList users = QDir(drive_c + "/users").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    users.removeAll("Public");
    if (users.size() != 1) {
        std::fprintf(stderr, "no Wine prefix with one user in WINEPREFIX\n");
        return std::nullopt;
    }
    const QString profile = drive_c + "/users/" + users.first();
    const Host wine{"Windows program under Wine",
                    {"/usr/lib/wine/wine64"},
                    profile + "/AppData/Local/Programs/Glimbrel/glimbrel.exe",
                    "explorer.exe",
                    "glimbrel.exe",
                    // Wine gives a process its program's Windows path as command line.
                    "Glimbrel.glimbrel\\.exe$",
                    profile + "/AppData/Roaming/Glimbrel/settings.json",
                    drive_c + "/bench-shots",
                    "C:\\bench-shots"};
    run("wine", {installer, "/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/SP-"}, 180000);
    if (!QFile::exists(wine.program)) {
        std::fprintf(stderr, "the installer did not install %s\n", qPrintable(wine.program));
        return std::nullopt;
    }
    return wine;
}

// `binary` on this X display, with a profile of its own in `scratch`.
Host x11_host(const QString& binary, const QString& scratch) {
    qputenv("APPDATA", (scratch + "/AppData").toLocal8Bit());
    QDir().mkpath(scratch + "/runtime");
    QFile::setPermissions(scratch + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (scratch + "/runtime").toLocal8Bit());
    const QString program = QFileInfo(binary).absoluteFilePath();
    return {"This build on X11",
            {},
            program,
            "glimbrel",
            "glimbrel",
            "^" + QRegularExpression::escape(program) + "$",
            scratch + "/AppData/Glimbrel/settings.json",
            scratch + "/shots",
            scratch + "/shots"};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QTemporaryDir scratch;
    std::optional<Host> chosen;
    if (arguments.size() == 2 && arguments[0] == "--x11")
        chosen = x11_host(arguments[1], scratch.path());
    else if (arguments.size() == 1)
        chosen = wine_host(arguments[0]);
    else
        std::fprintf(stderr, "usage: bench_program_from_outside INSTALLER | --x11 PROGRAM\n");
    if (!chosen)
        return 2;
    host = *chosen;
    const QString shots = host.shots;
    QDir(shots).removeRecursively();
    QDir().mkpath(shots);
    QDir().mkpath(QFileInfo(host.settings_file).path());
    QFile settings(host.settings_file);
    if (!settings.open(QIODevice::WriteOnly))
        return 1;
    const QString record = QString(R"({"splash_completed": true, "check_updates": false,
        "telemetry_enabled": false, "save_without_asking": true, "save_dir": "%1",
        "auto_copy_screenshot": false})")
                               .arg(QString(host.shots_setting).replace("\\", "\\\\"));
    settings.write(record.toUtf8());
    settings.close();
    qputenv("GLIMBREL_API_BASE", "http://127.0.0.1:9");

    bench::Desktop desktop;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    desktop.setGeometry(screen.adjusted(0, PANEL_HEIGHT, 0, 0));
    desktop.show();
    bench::wait_ms(500);

    Figures start, overlay, back, editor, saved;
    bench::fake_input();
    for (int i = 0; i < RUNS; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QStringList start_words = host.launcher + QStringList{host.program};
        QProcess::startDetached(start_words.first(), start_words.mid(1));
        start.add(until(clock, [] { return docked_icon().has_value(); }));
        const auto icon = docked_icon();
        if (!icon)
            break;
        // Keys reach Wine only while one of its windows has the X focus: the icon's.
        run("xdotool", {"windowfocus", "--sync", *icon});
        clock.restart();
        bench::fake_input().keys({XK_Control_L, XK_Alt_L, XK_5});
        overlay.add(until(clock, dimmed));
        // Which window has the keyboard differs between the hosts: each of them gets Escape,
        // and the figure includes those key presses.
        const QStringList shown = program_windows();
        clock.restart();
        for (const QString& window : shown)
            press("Escape", window);
        back.add(until(clock, [] { return !dimmed(); }));

        const QStringList before = program_windows();
        const int files = QDir(shots).entryList({"*.png"}).size();
        run("xdotool", {"windowfocus", "--sync", *icon});
        clock.restart();
        bench::fake_input().keys({XK_Control_L, XK_Alt_L, XK_6});
        QString opened;
        editor.add(until(clock, [&] {
            for (const QString& window : program_windows())
                if (!before.contains(window))
                    opened = window;
            return !opened.isEmpty();
        }));
        if (opened.isEmpty())
            break;
        bench::wait_ms(300);
        run("xdotool", {"windowfocus", "--sync", opened});
        clock.restart();
        bench::fake_input().keys({XK_Control_L, XK_s});
        QString written;
        saved.add(until(clock, [&] {
            const QStringList found = QDir(shots).entryList({"*.png"}, QDir::Files, QDir::Time);
            if (found.size() > files)
                written = found.first();
            return !written.isEmpty();
        }));
        // Written aside and renamed: once it has its name it is whole.
        if (!written.isEmpty() && QImageReader(shots + "/" + written).size() != screen.size())
            std::fprintf(stderr, "%s is not a whole screen\n", qPrintable(written));
        command({"quit"});
        clock.restart();
        const double ended = until(clock, [] {
            return run("pgrep", {"-f", host.end_pattern}).isEmpty() && !docked_icon();
        });
        if (ended < 0) {
            std::fprintf(stderr, "the program did not end (%s), or its icon stayed (%d)\n",
                         qPrintable(run("pgrep", {"-af", "glimbrel"})), docked_icon().has_value());
            break;
        }
    }
    std::printf("%s, %dx%d\n", host.name, screen.width(), screen.height());
    start.print("start to icon in the tray");
    overlay.print("region hotkey to dimmed overlay");
    back.print("Escape to desktop again");
    editor.print("fullscreen hotkey to editor shown");
    saved.print("Ctrl+S to whole PNG on disk");
    return 0;
}
