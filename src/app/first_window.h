// Tells once when the program has shown its first window, so that nothing is sent about a
// session the user has not seen yet.
#pragma once

#include <QObject>

namespace glimbrel::app {

class FirstWindowWatch : public QObject {
    Q_OBJECT

  public:
    FirstWindowWatch();

    bool seen() const { return _seen; }

  signals:
    void first_window_shown();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool _seen = false;
};

} // namespace glimbrel::app
