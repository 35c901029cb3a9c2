// The application object. A failure that escapes an event handler stops at the event
// dispatch: it is logged and printed, and the event loop goes on.
#pragma once

#include <QApplication>

namespace glimbrel::app {

class GuardedApplication : public QApplication {
    Q_OBJECT

  public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace glimbrel::app
