// An X server of the test's own, so that a compositing manager can come and go without
// touching the windows of other tests. Started before the application object.
#pragma once

#include <QProcess>
#include <QString>

#include <memory>

class PrivateDisplay {
  public:
    // Sets DISPLAY for this process when the server came up; the root is painted `root`.
    PrivateDisplay(const QString& scratch, const QString& root);
    ~PrivateDisplay();
    bool running() const { return !display_.isEmpty(); }

    bool start_compositor();
    void stop_compositor();

  private:
    QProcess server_;
    std::unique_ptr<QProcess> compositor_;
    QString display_;
};
