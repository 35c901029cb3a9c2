// The row of page dots under the tutorial pages; the current one is a wider bar.
#pragma once

#include <QWidget>

namespace glimbrel::onboarding {

class PageDots : public QWidget {
    Q_OBJECT

  public:
    explicit PageDots(int count, QWidget* parent = nullptr);
    void set_current(int index);
    int current() const { return _current; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int _count;
    int _current = 0;
};

} // namespace glimbrel::onboarding
