// Two monitors of different sizes on a real X server (Xorg, dummy driver): the primary
// 1280 x 720 on the right, a 1024 x 768 one on the left at the desktop's origin. Built a
// second time with MIXED_DPI: the right monitor then has scale factor 1.5, the left 1.
#include "app/glimbrel.h"
#include "capture/capture_screen.h"
#include "dummy_xorg.h"
#include "selector_support.h"
#include "test_profile.h"
#include "widgets/running_controller.h"
#include "x11_support.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

using glimbrel::capture::capture_screen;
using glimbrel::capture::RegionSelector;
using namespace glimbrel::test;

namespace {

#ifdef MIXED_DPI
constexpr double RIGHT_SCALE = 1.5;
#else
constexpr double RIGHT_SCALE = 1.0;
#endif

class Filled : public QWidget {
  public:
    explicit Filled(QColor colour)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), colour_(colour) {}

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

  private:
    QColor colour_;
};

} // namespace

class TestTwoMonitors : public QObject {
    Q_OBJECT

  public:
    explicit TestTwoMonitors(QString skip_reason) : skip_reason_(std::move(skip_reason)) {}

  private:
    QString skip_reason_;
    Filled left_{Qt::red};
    Filled right_{Qt::green};

  private slots:
    void initTestCase() {
        if (!skip_reason_.isEmpty())
            QSKIP(qPrintable(skip_reason_));
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(),
                 QRect(1024, 0, 1280 / RIGHT_SCALE, 720 / RIGHT_SCALE));
        // Device pixels 1000..1023 x 150..209 red, 1024..1053 green.
        QVERIFY(set_scene("#808080", {{&left_, QRect(1000, 150, 24, 60)},
                                      {&right_, QRect(1024, 150 / RIGHT_SCALE, 30 / RIGHT_SCALE,
                                                      60 / RIGHT_SCALE)}}));
    }

    void grab_covers_both_monitors() {
        const QImage shot = capture_screen();
        QCOMPARE(shot.size(), QSize(2304, 768));
        QCOMPARE(shot.devicePixelRatio(), 1.0);
        const QRgb grey = qRgb(0x80, 0x80, 0x80);
        QCOMPARE(shot.pixel(0, 0), grey); // left monitor at image x = 0
        QCOMPARE(shot.pixel(0, 767), grey);
        QCOMPARE(shot.pixel(999, 170), grey);
        QCOMPARE(shot.pixel(1000, 170), qRgb(255, 0, 0));
        QCOMPARE(shot.pixel(1023, 209), qRgb(255, 0, 0));
        QCOMPARE(shot.pixel(1024, 150), qRgb(0, 255, 0));
        QCOMPARE(shot.pixel(1053, 209), qRgb(0, 255, 0));
        QCOMPARE(shot.pixel(1054, 209), grey);
        QCOMPARE(shot.pixel(1053, 210), grey);
        QCOMPARE(shot.pixel(2303, 719), grey);
        // Below the shorter right monitor no monitor shows anything: black.
        QCOMPARE(shot.pixel(1024, 720), qRgb(0, 0, 0));
        QCOMPARE(shot.pixel(2303, 767), qRgb(0, 0, 0));
    }

    void selection_across_the_boundary_is_exact() {
        const QImage shot = capture_screen();
        RegionSelector selector(shot);
        QSignalSpy selected(&selector, &RegionSelector::region_selected);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QTest::qWait(60);
        QVERIFY(xdotool({"mousemove", "1000", "160", "mousedown", "1", "mousemove", "1030", "180",
                         "mousemove", "1053", "189", "mouseup", "1"}));
        QTRY_COMPARE(selected.count(), 1);
        const QRect rect = selector.last_selected_rect().value_or(QRect());
        const QImage picture = selected.at(0).at(0).value<QImage>();
        QCOMPARE(picture, shot.copy(rect));
        if (RIGHT_SCALE == 1.0) {
            QCOMPARE(selector.geometry(), QRect(-1, -1, 2306, 770));
            QCOMPARE(rect, QRect(1000, 160, 54, 30));
        } else {
            // The overlay runs at the factor of the screen under the desktop's centre; a
            // logical pixel is 1.5 device pixels, so each edge may lie one device pixel out.
            QCOMPARE(selector.devicePixelRatioF(), RIGHT_SCALE);
            QVERIFY2(qAbs(rect.left() - 1000) <= 1 && qAbs(rect.right() - 1053) <= 1 &&
                         qAbs(rect.top() - 160) <= 1 && qAbs(rect.bottom() - 189) <= 1,
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(rect.x())
                                    .arg(rect.y())
                                    .arg(rect.width())
                                    .arg(rect.height())));
        }
        QCOMPARE(picture.pixel(1023 - rect.left(), 0), qRgb(255, 0, 0));
        QCOMPARE(picture.pixel(1024 - rect.left(), 0), qRgb(0, 255, 0));
    }

    // The overlay shows the frozen picture dimmed, one screenshot pixel per device pixel,
    // on both monitors.
    void overlay_is_aligned_on_both_monitors() {
        const QImage shot = capture_screen();
        RegionSelector selector(shot);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QTest::qWait(100);
        const QImage shown = capture_screen();
        for (QPoint p : {QPoint(0, 0), QPoint(1000, 150), QPoint(1023, 209), QPoint(1024, 150),
                         QPoint(1053, 209), QPoint(1054, 209), QPoint(2303, 719)})
            QVERIFY2(dimmed_from(shown.pixel(p), shot.pixel(p)),
                     qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }

    // The hint line sits at the top of the monitor the pointer is on, and only there.
    void hint_on_the_monitor_with_the_pointer_data() {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("shown"); // the top band of that monitor, device pixels
        QTest::addColumn<QRect>("other");
        const QRect left(0, 0, 1024, 60), right(1024, 0, 1280, 60);
        QTest::newRow("left") << QPoint(500, 400) << left << right;
        QTest::newRow("right") << QPoint(1600, 400) << right << left;
    }
    void hint_on_the_monitor_with_the_pointer() {
        QFETCH(QPoint, pointer);
        QVERIFY(xdotool({"mousemove", QString::number(pointer.x()), QString::number(pointer.y())}));
        QTRY_VERIFY(QGuiApplication::screenAt(QCursor::pos()));
        const QImage shot = capture_screen();
        RegionSelector selector(shot);
        selector.show_hint(true);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QTest::qWait(100);
        const QImage now = capture_screen();
        const auto white = [&](const QRect& area) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    count += (now.pixel(x, y) & 0xffffff) == 0xffffff;
            return count;
        };
        QFETCH(QRect, shown);
        QFETCH(QRect, other);
        QVERIFY(white(shown) > 0);
        QCOMPARE(white(other), 0);
    }

    // Runs last: it takes the right monitor away. "Capture previous area" then opens the
    // part of the rectangle that lies on what is left of the desktop.
    void previous_area_is_cut_to_a_smaller_desktop() {
        glimbrel::app::Glimbrel controller(qApp);
        qApp->setProperty(glimbrel::widgets::CONTROLLER_PROPERTY,
                          QVariant::fromValue<QObject*>(&controller));
        QSignalSpy completed(&controller, &glimbrel::app::Glimbrel::capture_completed);
        // This server has no tray host: the (modal) notice about it goes first.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QMessageBox"))
                w->close();
        controller.capture(glimbrel::capture::CaptureMode::region);
        QVERIFY(QTest::qWaitFor(
            [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (qobject_cast<RegionSelector*>(w) && w->isVisible())
                        return true;
                return false;
            },
            3000));
        QTest::qWait(80);
        QVERIFY(xdotool({"mousemove", "900", "100", "mousedown", "1", "mousemove", "1100", "150",
                         "mousemove", "1199", "199", "mouseup", "1"}));
        QTRY_COMPARE(completed.count(), 1);
        const QSize selected = completed.at(0).at(0).value<QImage>().size();
        QVERIFY(qAbs(selected.width() - 300) <= 2 && qAbs(selected.height() - 100) <= 2);

        QVERIFY(run("xrandr", {"--output", "DUMMY0", "--off"}));
        QTRY_COMPARE(QGuiApplication::screens().size(), 1);
        QAction* previous = nullptr;
        for (QAction* action : controller.tray->contextMenu()->actions())
            if (action->text() == "Capture previous area")
                previous = action;
        QVERIFY(previous);
        previous->trigger();
        QTRY_COMPARE(completed.count(), 2);
        const QImage cut = completed.at(1).at(0).value<QImage>();
        // From the rectangle's left edge (900) to the end of the 1024 pixel wide desktop.
        QCOMPARE(cut.height(), selected.height());
        QVERIFY2(qAbs(cut.width() - 124) <= 1, qPrintable(QString::number(cut.width())));
        QCOMPARE(cut.pixel(cut.width() - 1, 60), qRgb(255, 0, 0));
        controller.cleanup();
    }
};

int main(int argc, char** argv) {
    TestProfile profile;
#ifdef MIXED_DPI
    qputenv("QT_SCREEN_SCALE_FACTORS", "DUMMY0=1.5;DUMMY1=1");
#endif
    DummyXorg xorg(QString::fromStdString(scratch_dir("xorg").string()),
                   {{"DUMMY0", 1280, 720, 1024, 0, true}, {"DUMMY1", 1024, 768, 0, 0}});
    if (xorg.running())
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestTwoMonitors test(xorg.running() ? QString() : "no Xorg: " + xorg.failure());
    return QTest::qExec(&test, argc, argv);
}

#include "test_two_monitors.moc"
