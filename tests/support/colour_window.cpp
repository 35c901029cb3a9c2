// Another program on a Wayland display: a window in four known colours (red, green, blue,
// yellow quadrants; alone on a tiling desktop it fills the output), for tests that must see
// real screen content.
// Runs until killed.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class Quadrants : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int w = width() / 2, h = height() / 2;
        painter.fillRect(0, 0, w, h, QColor(255, 0, 0));
        painter.fillRect(w, 0, width() - w, h, QColor(0, 255, 0));
        painter.fillRect(0, h, w, height() - h, QColor(0, 0, 255));
        painter.fillRect(w, h, width() - w, height() - h, QColor(255, 255, 0));
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Quadrants window;
    window.setWindowTitle("colour-window");
    window.show();
    return app.exec();
}
