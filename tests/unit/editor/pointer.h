// Drives a canvas with left-button events given in image pixels: presses, releases and
// clicks go through QTest, moves carry the modifiers held at that moment.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "editor/canvas.h"

namespace glimbrel::test {

class Pointer {
  public:
    explicit Pointer(editor::AnnotationCanvas& canvas) : canvas_(canvas) {}

    // The widget position of an image point at the canvas's zoom.
    QPoint at(QPointF image) const { return (image * canvas_.zoom()).toPoint(); }

    void press(QPointF image, Qt::KeyboardModifiers modifiers = {}) {
        held_ = true;
        QTest::mousePress(&canvas_, Qt::LeftButton, modifiers, at(image));
    }
    void move(QPointF image, Qt::KeyboardModifiers modifiers = {}) {
        const QPointF local = at(image);
        QMouseEvent event(QEvent::MouseMove, local, canvas_.mapToGlobal(local), Qt::NoButton,
                          held_ ? Qt::LeftButton : Qt::NoButton, modifiers);
        QApplication::sendEvent(&canvas_, &event);
    }
    void release(QPointF image, Qt::KeyboardModifiers modifiers = {}) {
        held_ = false;
        QTest::mouseRelease(&canvas_, Qt::LeftButton, modifiers, at(image));
    }
    void click(QPointF image) {
        press(image);
        release(image);
    }
    // The whole sequence a real double-click delivers.
    void double_click(QPointF image) {
        click(image);
        QTest::mouseDClick(&canvas_, Qt::LeftButton, {}, at(image));
        QTest::mouseRelease(&canvas_, Qt::LeftButton, {}, at(image));
    }
    // Press, a few moves along the way with the same modifiers, release.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {}) {
        press(from, modifiers);
        for (int step = 1; step <= 4; ++step)
            move(from + (to - from) * step / 4.0, modifiers);
        release(to, modifiers);
    }

  private:
    editor::AnnotationCanvas& canvas_;
    bool held_ = false;
};

} // namespace glimbrel::test
