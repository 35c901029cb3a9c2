// The marks a style sheet's own check boxes and spin boxes draw: a ticked box shows its tick
// and spin boxes their arrows, in white on the sheet's dark controls.
#include "widgets/control_marks.h"

#include <QCheckBox>
#include <QImage>
#include <QSpinBox>
#include <QTest>

namespace {

const QString SHEET =
    QStringLiteral("QWidget { background: #1e1e1e; }"
                   "QCheckBox::indicator { width: 16px; height: 16px; background: #0078d4; }"
                   "QSpinBox { color: #1e1e1e; border: none; }");

int light_pixels(QWidget& widget) {
    widget.setStyleSheet(SHEET + glimbrel::widgets::control_marks_style());
    widget.ensurePolished();
    widget.resize(widget.sizeHint());
    const QImage image = widget.grab().toImage();
    int light = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            light += qGray(image.pixel(x, y)) > 200;
    return light;
}

} // namespace

class TestControlMarks : public QObject {
    Q_OBJECT

  private slots:
    void a_ticked_box_shows_its_tick() {
        QCheckBox unticked;
        QCOMPARE(light_pixels(unticked), 0);
        QCheckBox ticked;
        ticked.setChecked(true);
        QVERIFY(light_pixels(ticked) >= 6);
    }

    void spin_boxes_show_their_arrows() {
        QSpinBox box;
        QVERIFY(light_pixels(box) >= 6);
    }
};

QTEST_MAIN(TestControlMarks)
#include "test_control_marks.moc"
