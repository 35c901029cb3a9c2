// What the benchmarks on an X display share: a desktop to capture, waiting in the event
// loop, and the median.
#pragma once

#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Spread {
    double median, min, max;
};

// All -1 when there are no values.
inline Spread spread(const std::vector<double>& values) {
    if (values.empty())
        return {-1, -1, -1};
    const auto [min, max] = std::minmax_element(values.begin(), values.end());
    return {median(values), *min, *max};
}

// "median M ms (min A, max B, N runs)" of the runs.
inline std::string spread_text(const std::vector<double>& runs) {
    if (runs.empty())
        return "no runs";
    const Spread s = spread(runs);
    char text[96];
    std::snprintf(text, sizeof text, "median %.1f ms (min %.1f, max %.1f, %zu runs)", s.median,
                  s.min, s.max, runs.size());
    return text;
}

// The first run as its own figure, then median, min and max of the others.
inline void print_runs(const char* what, const std::vector<double>& runs, const char* unit) {
    if (runs.empty())
        return;
    const std::vector<double> rest(runs.begin() + 1, runs.end());
    const Spread s = spread(rest);
    std::printf("  %s: first %.1f %s; median %.1f %s (min %.1f, max %.1f) of %zu\n", what, runs[0],
                unit, s.median, unit, s.min, s.max, rest.size());
}

// A text-heavy desktop, so that the pixels are not one flat colour. Its left margin (up to
// x = 8) is the light background only.
class Desktop : public QWidget {
  public:
    Desktop() : QWidget(nullptr, Qt::FramelessWindowHint) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(245, 245, 240));
        p.setPen(QColor(30, 30, 30));
        const QString line = QStringLiteral(
            "The quick brown fox jumps over the lazy dog 0123456789 — int main() { return 0; }");
        for (int y = 14, i = 0; y < height(); y += 16, ++i) {
            p.setPen(QColor::fromHsv((i * 37) % 360, 160, 120));
            p.drawText(8 + (i % 7) * 11, y, line + line);
        }
    }
};

inline void wait_ms(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace bench
