// Real-display helpers: xdotool, and a window of known colours at a known place.
#pragma once

#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QWidget>

namespace glimbrel::test {

inline bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline bool xdotool(const QStringList& args) {
    return run(QStringLiteral("xdotool"), args);
}

// Four quadrants: red, green / blue, white.
class Quadrants : public QWidget {
  public:
    Quadrants() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int w = width() / 2, h = height() / 2;
        p.fillRect(0, 0, w, h, Qt::red);
        p.fillRect(w, 0, width() - w, h, Qt::green);
        p.fillRect(0, h, w, height() - h, Qt::blue);
        p.fillRect(w, h, width() - w, height() - h, Qt::white);
    }
};

} // namespace glimbrel::test
