// An Xorg server with the dummy video driver, for layouts Xvfb cannot make: several
// monitors side by side. Started before the application object, stopped at exit.
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace glimbrel::test {

struct Monitor {
    QString output; // DUMMY0, DUMMY1, ...
    int width, height, x, y;
    bool primary = false;
};

class DummyXorg {
  public:
    // Sets DISPLAY for this process when the server came up with the layout.
    DummyXorg(const QString& scratch, const QList<Monitor>& monitors);
    ~DummyXorg();
    bool running() const { return pid_ > 0 && !display_.isEmpty(); }
    QString failure() const { return failure_; }

  private:
    pid_t pid_ = -1;
    QString display_;
    QString failure_;
};

} // namespace glimbrel::test
