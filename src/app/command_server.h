// The running copy's end of the command socket (command_channel.h): commands from later
// starts of the program, carried out by the controller.
#pragma once

#include "app/command_line.h"

#include <QLocalServer>
#include <QObject>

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
    void _accept();
    void _read(QLocalSocket* connection);

    Glimbrel& _controller;
    QLocalServer _server;
};

} // namespace glimbrel::app
