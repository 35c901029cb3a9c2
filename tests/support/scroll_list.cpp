// Another program for the scrolling-capture tests: a long list of numbered, distinct lines
// in a scroll area, each wheel notch moving it by --step pixels.
//   --lines N    how many lines (24 logical pixels each)
//   --size WxH   the window's size in logical pixels (360x400)
//   --step PX    pixels per wheel notch
//   --lag MS     each wheel notch scrolls only MS milliseconds later, like a smooth scroll
//   --header     a fixed bar above the list, with a blinking caret
//   --animate    everything in the list changes on every frame
//   --dump DIR   writes list.png (the whole list as drawn) and view.png (the area to
//                capture as first shown) in device pixels
// Once on screen it prints "area X Y W H": the area to capture, in device pixels.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdio>

namespace {

constexpr int LINE = 24;

class List : public QWidget {
  public:
    List(int width, int lines, bool animate) : animate_(animate) {
        setFixedSize(width, lines * LINE);
        setAutoFillBackground(false);
        if (animate) {
            clock_.start();
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
            timer->start(16);
        }
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        const int phase = animate_ ? int(clock_.elapsed() / 16) : 0;
        p.fillRect(event->rect(), animate_ ? QColor::fromHsv(phase * 7 % 360, 60, 255) : Qt::white);
        p.setPen(Qt::black);
        const int first = event->rect().top() / LINE;
        const int last = event->rect().bottom() / LINE;
        for (int n = first; n <= last; ++n) {
            const QRect line(8 + phase % 9, n * LINE, width() - 16, LINE);
            p.drawText(line, Qt::AlignVCenter,
                       QString("%1  item %2 of the list, %3")
                           .arg(n + 1, 4, 10, QChar('0'))
                           .arg(QString::number(n * 7919 % 10007, 16))
                           .arg(QString(n % 5 + 1, QChar('#'))));
        }
    }

  private:
    bool animate_;
    QElapsedTimer clock_;
};

// A fixed bar over the list, with a caret that blinks like a text field's.
class Header : public QWidget {
  public:
    Header() {
        setFixedHeight(40);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            caret_ = !caret_;
            update();
        });
        timer->start(300);
    }
    void set_caret(bool on) {
        caret_ = on;
        repaint();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(40, 70, 160));
        p.fillRect(10, 8, 200, 24, Qt::white);
        p.setPen(Qt::black);
        p.drawText(QRect(14, 8, 190, 24), Qt::AlignVCenter, "Search");
        if (caret_)
            p.fillRect(62, 11, 2, 18, Qt::black);
    }

  private:
    bool caret_ = false;
};

// Holds each wheel notch back for a while before it scrolls.
class Lag : public QObject {
  public:
    Lag(QScrollBar* bar, int ms) : bar_(bar), ms_(ms) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel)
            return false;
        const int notches = -static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
        QTimer::singleShot(ms_, bar_, [bar = bar_, notches] {
            bar->setValue(bar->value() + notches * bar->singleStep());
        });
        return true;
    }

  private:
    QScrollBar* bar_;
    int ms_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWheelScrollLines(1);
    QCommandLineParser parser;
    const QCommandLineOption lines_option("lines", "", "N", "120");
    const QCommandLineOption step_option("step", "", "PX", "24");
    const QCommandLineOption size_option("size", "", "WxH", "360x400");
    const QCommandLineOption lag_option("lag", "", "MS", "0");
    const QCommandLineOption header_option("header");
    const QCommandLineOption animate_option("animate");
    const QCommandLineOption dump_option("dump", "", "DIR");
    parser.addOptions({lines_option, size_option, step_option, lag_option, header_option,
                       animate_option, dump_option});
    parser.process(app);

    QWidget window;
    window.setWindowTitle("Scroll list");
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Header* header = parser.isSet(header_option) ? new Header : nullptr;
    if (header)
        layout->addWidget(header);
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QStringList size = parser.value(size_option).split('x');
    const int width = size.value(0).toInt(), height = size.value(1).toInt();
    auto* list = new List(width, parser.value(lines_option).toInt(), parser.isSet(animate_option));
    area->setWidget(list);
    area->verticalScrollBar()->setSingleStep(parser.value(step_option).toInt());
    if (const int lag = parser.value(lag_option).toInt(); lag > 0)
        area->viewport()->installEventFilter(new Lag(area->verticalScrollBar(), lag));
    layout->addWidget(area);
    window.setGeometry(60, 60, width, height);
    window.show();

    QTimer::singleShot(300, &window, [&] {
        const qreal ratio = window.devicePixelRatio();
        const QPoint top =
            (header ? static_cast<QWidget*>(header) : area->viewport())->mapToGlobal(QPoint(0, 0));
        const QSize size(area->viewport()->width(),
                         area->viewport()->height() + (header ? header->height() : 0));
        if (parser.isSet(dump_option)) {
            const QDir dir(parser.value(dump_option));
            list->grab().toImage().save(dir.filePath("list.png"));
            if (header)
                header->set_caret(false);
            window.grab(QRect(window.mapFromGlobal(top), size))
                .toImage()
                .save(dir.filePath("view.png"));
        }
        std::printf("area %d %d %d %d\n", int(top.x() * ratio), int(top.y() * ratio),
                    int(size.width() * ratio), int(size.height() * ratio));
        std::fflush(stdout);
    });
    return app.exec();
}
