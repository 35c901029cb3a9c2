// An X server of the test's own, so that a compositing manager can come and go without
// touching the windows of other tests. Started before the application object.
#pragma once

#include <QProcess>
#include <QString>

#include <memory>

class PrivateDisplay {
  public:
    // Sets DISPLAY for this process when the server came up; the root is painted `root`.
    // `screen` is Xvfb's WIDTHxHEIGHTxDEPTH.
    PrivateDisplay(const QString& scratch, const QString& root,
                   const QString& screen = "1280x800x24");
    ~PrivateDisplay();
    bool running() const { return !display_.isEmpty(); }

    bool start_compositor();
    void stop_compositor();
    // openbox, until the display ends; true once it manages the screen.
    bool start_window_manager();

  private:
    QProcess server_;
    std::unique_ptr<QProcess> compositor_;
    std::unique_ptr<QProcess> window_manager_;
    QString display_;
};
