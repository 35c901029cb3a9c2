// What a scrolling capture shows on screen while it runs: a thin frame around the area and
// a small bar with the height so far and "Stop". Both lie outside the grabbed area; where
// the bar finds no room outside, the area gives up its bottom rows to it.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QRect>
#include <QWidget>

#include <array>
#include <memory>

namespace glimbrel::capture {

class ScrollFrame : public QObject {
    Q_OBJECT

  public:
    // `area` in desktop device pixels; `hint` tells the user what to do, when anything;
    // `manual`: the user scrolls from the start.
    ScrollFrame(const QRect& area, const QString& hint, bool manual, QObject* parent = nullptr);
    ~ScrollFrame() override;

    // The part of the area that is grabbed, desktop device pixels.
    QRect grab_area() const { return _grab_area; }
    void show();
    void hide();
    void set_height(int pixels);

  signals:
    void stop_requested();
    // The user takes over the scrolling.
    void manual_requested();

  private:
    QRect _grab_area;
    std::array<std::unique_ptr<QWidget>, 4> _edges;
    std::unique_ptr<QWidget> _bar;
    QLabel* _status = nullptr;
    QPushButton* _stop = nullptr;
    QPushButton* _by_hand = nullptr;
};

} // namespace glimbrel::capture
