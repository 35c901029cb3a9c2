// Reading a 1920 x 1080 terminal screenshot (dark theme, 14 px monospace, 60 lines with a
// token, an e-mail address and IP addresses among build output):
//   - the service path, words and boxes read and secrets found, as the worker runs it;
//   - the editor's "Redact", from the click to the boxes painted on the canvas, with the
//     longest time the GUI thread went without running its event loop meanwhile.
// The first run apart (the language model loads), then medians of the later ones. Run it
// on two cores and its own display, e.g.
//   taskset -c 0,1 scripts/test-session.sh build/bench/bench_ocr_redact
#include "bench_session.h"
#include "editor/canvas.h"
#include "editor/editor_window.h"
#include "editor/picture_scan.h"
#include "textscan/ocr.h"
#include "textscan/secrets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace glimbrel;

namespace {

constexpr int RUNS = 5;

QImage terminal_screenshot() {
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(30, 32, 36));
    QPainter painter(&image);
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(220, 220, 220));
    const QStringList lines = {
        "user@build:~/src/glimbrel$ cmake --build build --parallel 4",
        "[12/625] Building CXX object src/core/CMakeFiles/glimbrel_core.dir/settings.cpp.o",
        "[13/625] Building CXX object src/editor/CMakeFiles/glimbrel_editor.dir/canvas.cpp.o",
        "warning: unused parameter 'event' [-Wunused-parameter] in scene_view.cpp:118",
        "export GITHUB_TOKEN=ghp_16C7e42F292c6912E7710c838347Ae178B4a",
        "ssh deploy@10.20.30.40 'systemctl restart glimbrel-dashboard'",
        "git config user.email jane.doe@example.com",
        "Test project /home/user/src/glimbrel/build: 96 tests, 0 failed, 41.2 s",
    };
    for (int row = 0; row < 60; ++row)
        painter.drawText(12, 24 + row * 17, lines[row % lines.size()]);
    return image;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char* what, const std::vector<double>& runs) {
    std::printf("%-44s first %7.1f ms   median %7.1f ms (min %.1f, max %.1f) of %zu\n", what,
                runs.front(), median({runs.begin() + 1, runs.end()}),
                *std::min_element(runs.begin() + 1, runs.end()),
                *std::max_element(runs.begin() + 1, runs.end()), runs.size() - 1);
}

} // namespace

int main(int argc, char** argv) {
    bench::OwnProfile profile;
    QApplication app(argc, argv);
    const QImage screenshot = terminal_screenshot();

    std::vector<double> service;
    std::size_t hits = 0;
    for (int run = 0; run <= RUNS; ++run) {
        QElapsedTimer clock;
        clock.start();
        const textscan::Recognition read = textscan::recognize(screenshot, "eng");
        hits = textscan::find_secrets(read.words).size();
        service.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    report("read and find secrets (worker)", service);
    std::printf("secrets found: %zu\n", hits);

    std::vector<double> clicks;
    std::vector<double> stalls;
    for (int run = 0; run <= RUNS; ++run) {
        editor::EditorWindow window(QPixmap::fromImage(screenshot));
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        bench::wait_ms(300);
        QPushButton* redact = nullptr;
        for (QPushButton* button : window.findChildren<QPushButton*>())
            if (button->text() == "Redact")
                redact = button;
        // A tick every millisecond: the largest gap between two is the longest stall.
        QElapsedTimer since_tick;
        double stall = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            stall = std::max(stall, double(since_tick.nsecsElapsed()) / 1e6);
            since_tick.restart();
        });
        bool painted = false;
        QElapsedTimer clock;
        QObject::connect(window.canvas, &editor::AnnotationCanvas::annotation_added, [&] {
            window.canvas->repaint();
            painted = true;
        });
        ticker.start(1);
        since_tick.start();
        clock.start();
        redact->click();
        while (!painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        clicks.push_back(double(clock.nsecsElapsed()) / 1e6);
        ticker.stop();
        stalls.push_back(stall);
    }
    report("editor Redact, click to boxes painted", clicks);
    report("longest GUI stall during Redact", stalls);
    return 0;
}
