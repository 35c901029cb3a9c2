// The running copy's end of the command socket (command_channel.h): commands from later
// starts of the program, carried out by the controller.
#pragma once

#include "app/command_line.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>

namespace glimbrel::app {

class Glimbrel;

class CommandServer : public QObject {
    Q_OBJECT

  public:
    explicit CommandServer(Glimbrel& controller);

    // Starts serving, unless another live copy already does; a socket left behind by a copy
    // that died is replaced. Failures are logged: the program runs on without commands.
    bool listen();

    // Carries out a command of the running-copy kind; what went wrong, or nothing.
    QString perform(const Command& command);

  private:
    struct Waiting {
        QPointer<QLocalSocket> connection;
        QDeadlineTimer deadline;
    };

    void _accept();
    void _read(QLocalSocket* connection);
    void _forget(QObject* connection);
    void _expire();

    Glimbrel& _controller;
    QLocalServer _server;
    // Connections still owing their request, oldest first: they all wait the same time, so
    // one timer set for the front serves them all.
    std::deque<Waiting> _waiting;
    QTimer _expiry;
};

} // namespace glimbrel::app
