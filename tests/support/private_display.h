// An X server of the test's own, so that a compositing manager can come and go without
// touching the windows of other tests. Started before the application object.
#pragma once

#include "test_profile.h"

#include <QApplication>
#include <QProcess>
#include <QString>
#include <QTest>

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

// Runs the test object `Test` on a new PrivateDisplay kept in `display` while it runs; gives
// QTest's exit status.
template <typename Test>
int exec_on_private_display(std::unique_ptr<PrivateDisplay>& display, const QString& root,
                            const QString& screen, int argc, char** argv) {
    const auto scratch = glimbrel::test::scratch_dir("display");
    display =
        std::make_unique<PrivateDisplay>(QString::fromStdString(scratch.string()), root, screen);
    int code = 0;
    {
        QApplication app(argc, argv);
        Test test;
        code = QTest::qExec(&test, argc, argv);
    }
    display.reset();
    return code;
}
