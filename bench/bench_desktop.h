// What the benchmarks on an X display share: a desktop to capture, waiting in the event
// loop, and the median.
#pragma once

#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace bench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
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
