// The wizard's step marker: a gold bar for the current step, dots before and after it.
#pragma once

#include <QWidget>

namespace glimbrel::settings_ui::self_host {

class ProgressDots : public QWidget {
    Q_OBJECT

  public:
    explicit ProgressDots(int total, QWidget* parent = nullptr);
    void set_current(int index);
    int current() const { return _current; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int _total;
    int _current = 0;
};

} // namespace glimbrel::settings_ui::self_host
