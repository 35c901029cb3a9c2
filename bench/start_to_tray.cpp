// The real program started as a user starts it, timed from outside: from the exec until its
// icon is docked and mapped in the tray host's panel, and until the icon's pixels are drawn
// there; then its resident size once it idles in the tray. Needs an X display with a tray
// host (trayer), as the test session gives:
//   GLIMBREL_TEST_SCREEN=3840x2160x24 scripts/test-session.sh build/bench/bench_start_to_tray
// Each run is a new process on the same profile (the welcome already seen). The first run is
// its own figure; the rest give median, min and max. Besides the wall clock, the processor
// time the program used until its icon docked, which a loaded machine disturbs less.
// Arguments name builds of the program to compare (default: this build), or another tray
// program: the icon is the first window made after the exec that docks in the panel. Their
// runs alternate, so that each meets the same load.
#include "bench_desktop.h"
#include "bench_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int RUNS = 12;
constexpr int WAIT_MS = 10000;
constexpr int IDLE_MS = 4000;

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

class X {
  public:
    X() : c_(xcb_connect(nullptr, nullptr)) {}
    ~X() { xcb_disconnect(c_); }
    bool ok() const { return !xcb_connection_has_error(c_); }
    xcb_connection_t* c() const { return c_; }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

    // WM_CLASS as "instance/class".
    std::string wm_class(xcb_window_t w) const {
        auto reply = own(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
        if (!reply)
            return {};
        const char* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
        std::string text(data, xcb_get_property_value_length(reply.get()));
        std::replace(text.begin(), text.end(), '\0', '/');
        if (!text.empty() && text.back() == '/')
            text.pop_back();
        return text;
    }

    std::vector<xcb_window_t> children(xcb_window_t w) const {
        auto reply = own(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
        if (!reply)
            return {};
        const xcb_window_t* first = xcb_query_tree_children(reply.get());
        return {first, first + xcb_query_tree_children_length(reply.get())};
    }

    xcb_window_t parent(xcb_window_t w) const {
        auto reply = own(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
        return reply ? reply->parent : xcb_window_t{XCB_WINDOW_NONE};
    }

    bool viewable(xcb_window_t w) const {
        auto reply =
            own(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // More than one colour in the window's pixels: something is drawn on the background.
    bool drawn(xcb_window_t w) const {
        auto geometry = own(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
        if (!geometry || geometry->width == 0 || geometry->height == 0)
            return false;
        auto image = own(xcb_get_image_reply(c_,
                                             xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0,
                                                           geometry->width, geometry->height, ~0u),
                                             nullptr));
        if (!image || image->depth < 24)
            return false;
        const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
        const int count = xcb_get_image_data_length(image.get()) / 4;
        for (int i = 1; i < count; ++i)
            if ((pixels[i] & 0xffffff) != (pixels[0] & 0xffffff))
                return true;
        return false;
    }

    // The tray host's panel window.
    xcb_window_t panel() const {
        for (xcb_window_t w : children(root()))
            if (wm_class(w) == "panel/trayer")
                return w;
        return XCB_WINDOW_NONE;
    }

  private:
    xcb_connection_t* c_;
};

struct Run {
    double docked = -1;
    double cpu_ms = -1; // processor time of all its threads until docked
    double drawn = -1;
    double idle_mb = -1;
};

double cpu_ms(qint64 pid) {
    // Nanoseconds on a processor, per thread: the first field of each schedstat.
    double ns = 0;
    const QString tasks = QString("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + "/" + task + "/schedstat");
        if (file.open(QIODevice::ReadOnly))
            ns += file.readAll().split(' ').first().toDouble();
    }
    return ns / 1e6;
}

bool under(const X& x, xcb_window_t w, xcb_window_t ancestor) {
    for (xcb_window_t p = x.parent(w); p != XCB_WINDOW_NONE; p = x.parent(p))
        if (p == ancestor)
            return true;
    return false;
}

// One start: the windows the program makes on the root are watched as they are created, and
// polled until one of its own is viewable inside the panel, then until it shows pixels.
Run start_once(const X& x, xcb_window_t panel, const QString& binary) {
    Run run;
    QProcess program;
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    std::set<xcb_window_t> created;
    std::optional<xcb_window_t> icon;
    QElapsedTimer clock;
    clock.start();
    program.start(binary, {});
    while (clock.elapsed() < WAIT_MS && run.drawn < 0) {
        while (auto* event = xcb_poll_for_event(x.c())) {
            if ((event->response_type & ~0x80) == XCB_CREATE_NOTIFY)
                created.insert(reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
            std::free(event);
        }
        if (!icon) {
            for (xcb_window_t w : created)
                if (x.viewable(w) && under(x, w, panel)) {
                    icon = w;
                    run.docked = clock.nsecsElapsed() / 1e6;
                    run.cpu_ms = cpu_ms(program.processId());
                    break;
                }
        }
        if (icon && x.drawn(*icon))
            run.drawn = clock.nsecsElapsed() / 1e6;
        if (run.drawn < 0)
            QThread::usleep(500);
    }
    if (run.drawn >= 0) {
        QThread::msleep(IDLE_MS);
        run.idle_mb = bench::resident_mb(QString::number(program.processId()));
    }
    bench::end_program(program);
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList binaries = app.arguments().mid(1);
    if (binaries.isEmpty())
        binaries << GLIMBREL_BINARY;
    const bench::ProgramProfile profile;

    const X x;
    const xcb_window_t panel = x.ok() ? x.panel() : xcb_window_t{XCB_WINDOW_NONE};
    if (panel == XCB_WINDOW_NONE) {
        std::fprintf(stderr, "bench_start_to_tray needs an X display with trayer's panel\n");
        return 1;
    }
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.c(), x.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x.c());

    std::vector<std::vector<Run>> runs(binaries.size());
    for (int i = 0; i < RUNS; ++i)
        for (qsizetype b = 0; b < binaries.size(); ++b) {
            runs[b].push_back(start_once(x, panel, binaries[b]));
            if (runs[b].back().drawn < 0) {
                std::fprintf(stderr, "%s, run %d: the icon never showed in the tray\n",
                             qPrintable(binaries[b]), i + 1);
                return 1;
            }
        }
    const auto line = [](const char* what, const std::vector<Run>& of, double Run::*field,
                         const char* unit) {
        std::vector<double> values;
        for (const Run& run : of)
            values.push_back(run.*field);
        bench::print_runs(what, values, unit);
    };
    for (qsizetype b = 0; b < binaries.size(); ++b) {
        std::printf("%s\n", qPrintable(binaries[b]));
        line("start to icon docked in the tray", runs[b], &Run::docked, "ms");
        line("processor time until docked    ", runs[b], &Run::cpu_ms, "ms");
        line("start to icon drawn in the tray ", runs[b], &Run::drawn, "ms");
        line("idle in the tray after 4 s      ", runs[b], &Run::idle_mb, "MB");
    }
    std::printf("goals: start to tray <= 150 ms, idle <= 35 MB\n");
    return 0;
}
