#include "app/command_server.h"

#include "app/command_channel.h"
#include "app/glimbrel.h"
#include "core/logging.h"
#include "platform/private_socket.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace glimbrel::app {
namespace {

constexpr int LOCK_TIMEOUT_MS = 2000;
constexpr int PROBE_TIMEOUT_MS = 500;
// Beyond this many connections waiting for their request the oldest is dropped, so a flood
// costs a bounded amount of work and memory and a new sender still gets through.
constexpr std::size_t MAX_WAITING = 64;

// A socket file left by a dead process refuses the connection, so only a listening copy makes this
// true.
bool served_by_live_copy(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    return probe.waitForConnected(PROBE_TIMEOUT_MS);
}

// The folder is this user's alone, so whatever stands at one of our names in it is a leftover
// (a folder made by hand or by another program): it goes, or the copy would have no socket.
void clear_leftover(const QString& path, bool (*wanted)(const std::filesystem::file_status&)) {
    const std::filesystem::path place = QFile::encodeName(path).toStdString();
    std::error_code error;
    const auto status = std::filesystem::symlink_status(place, error);
    if (error || !std::filesystem::exists(status) || wanted(status))
        return;
    std::filesystem::remove_all(place, error);
    const auto logger = log::get("glimbrel");
    if (error)
        logger->warn("Could not remove {}, which is in the command socket's way: {}",
                     path.toStdString(), error.message());
    else
        logger->warn("Removed {}, which was in the command socket's way", path.toStdString());
}

bool is_socket(const std::filesystem::file_status& status) {
    return std::filesystem::is_socket(status);
}

bool is_not_folder(const std::filesystem::file_status& status) {
    return !std::filesystem::is_directory(status);
}

// What the running copy does for each command; what went wrong, or nothing.
struct ServedCommand {
    Action action;
    // Carried out before the answer, which then tells its outcome; the others are answered
    // first, since a capture runs an event loop of its own.
    bool answer_after;
    std::function<QString(Glimbrel&, const Command&)> run;
};

// A command whose outcome is that it started.
template <void (Glimbrel::*step)()> QString started(Glimbrel& controller, const Command&) {
    (controller.*step)();
    return {};
}

QString open_files(Glimbrel& controller, const Command& command) {
    QStringList errors;
    for (const QString& file : command.files)
        if (const QString error = controller.open_image_path(file); !error.isEmpty())
            errors << error;
    return errors.join("; ");
}

const ServedCommand SERVED_COMMANDS[] = {
    {Action::capture, false,
     [](Glimbrel& controller, const Command& command) {
         controller.capture(command.mode, command.delay_s);
         return QString();
     }},
    {Action::open_files, true, open_files},
    {Action::open_clipboard, true,
     [](Glimbrel& controller, const Command&) { return controller.open_from_clipboard(); }},
    {Action::quit, false,
     [](Glimbrel&, const Command&) {
         QCoreApplication::quit();
         return QString();
     }},
    {Action::activate, false, started<&Glimbrel::remind_running>},
    {Action::activate_settings, false, started<&Glimbrel::open_settings>},
};

bool tells_outcome(Action action) {
    for (const ServedCommand& row : SERVED_COMMANDS)
        if (row.action == action)
            return row.answer_after;
    return false;
}

// The newline ends the answer for the reader; disconnectFromServer lets pending bytes go out
// before it closes.
void answer(QLocalSocket* connection, const QByteArray& line) {
    connection->write(line + '\n');
    connection->flush();
    connection->disconnectFromServer();
}

} // namespace

CommandServer::CommandServer(Glimbrel& controller) : _controller(controller) {
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&_server, &QLocalServer::newConnection, this, &CommandServer::_accept);
    _expiry.setSingleShot(true);
    connect(&_expiry, &QTimer::timeout, this, &CommandServer::_expire);
}

bool CommandServer::listen() {
    const auto logger = log::get("glimbrel");
    const SocketPlace place = command_socket_place();
    if (place.path.isEmpty()) {
        logger->warn("No command socket: {}", place.error.toStdString());
        return false;
    }
    // Two copies starting together must not both take the socket for stale.
    clear_leftover(place.path + ".lock", is_not_folder);
    QLockFile lock(place.path + ".lock");
    if (!lock.tryLock(LOCK_TIMEOUT_MS)) {
        logger->warn("No command socket: {} is locked", place.path.toStdString());
        return false;
    }
    // Checked first: with its access option set, listen() puts its socket in place by a
    // rename, which would take the path from a live copy without a word.
    clear_leftover(place.path, is_socket);
    if (QFileInfo::exists(place.path)) {
        if (served_by_live_copy(place.path)) {
            logger->info("Another copy serves {}", place.path.toStdString());
            return false;
        }
        QLocalServer::removeServer(place.path);
    }
    if (_server.listen(place.path))
        return true;
    logger->warn("No command socket at {}: {}", place.path.toStdString(),
                 _server.errorString().toStdString());
    return false;
}

void CommandServer::_accept() {
    while (QLocalSocket* connection = _server.nextPendingConnection()) {
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        if (!platform::peer_is_this_user(connection->socketDescriptor())) {
            log::get("glimbrel")->warn("Command socket: refused a peer of another user");
            connection->abort();
            continue;
        }
        if (_waiting.size() >= MAX_WAITING) {
            const QPointer<QLocalSocket> oldest = _waiting.front().connection;
            _waiting.pop_front();
            if (oldest)
                oldest->abort();
        }
        // A peer that never finishes its request does not keep the connection forever.
        _waiting.push_back({connection, QDeadlineTimer(ANSWER_TIMEOUT_MS)});
        if (!_expiry.isActive())
            _expiry.start(ANSWER_TIMEOUT_MS);
        connect(connection, &QObject::destroyed, this, &CommandServer::_forget);
        connect(connection, &QLocalSocket::readyRead, this,
                [this, connection] { _read(connection); });
    }
}

void CommandServer::_forget(QObject* connection) {
    std::erase_if(_waiting, [connection](const Waiting& w) {
        return !w.connection || w.connection.data() == connection;
    });
}

void CommandServer::_expire() {
    while (!_waiting.empty() && _waiting.front().deadline.hasExpired()) {
        const QPointer<QLocalSocket> connection = _waiting.front().connection;
        _waiting.pop_front();
        if (connection)
            connection->abort();
    }
    if (!_waiting.empty())
        _expiry.start(static_cast<int>(_waiting.front().deadline.remainingTime()));
}

void CommandServer::_read(QLocalSocket* connection) {
    if (!connection->canReadLine()) {
        if (connection->bytesAvailable() > MAX_REQUEST_BYTES)
            answer(connection, "error request too long");
        return;
    }
    const QByteArray line = connection->readLine(MAX_REQUEST_BYTES).chopped(1);
    const std::optional<QStringList> arguments = decode_request(line);
    if (!arguments) {
        answer(connection, "error not a command");
        return;
    }
    const CommandLine parsed = parse_command_line(*arguments, {});
    if (!parsed.error.isEmpty() || route_of(parsed.command.action) == Route::here) {
        answer(connection, "error not a command for the running copy");
        return;
    }
    const Command& command = parsed.command;
    if (tells_outcome(command.action)) {
        const QString error = perform(command);
        answer(connection, error.isEmpty() ? "ok" : "error " + error.toUtf8());
        return;
    }
    answer(connection, "ok");
    // After the answer, so the sender is not kept waiting for a capture or an editor.
    QTimer::singleShot(0, this, [this, command] { perform(command); });
}

QString CommandServer::perform(const Command& command) {
    for (const ServedCommand& row : SERVED_COMMANDS)
        if (row.action == command.action) {
            try {
                return row.run(_controller, command);
            } catch (const std::exception& e) {
                log::get("glimbrel")->error("Command failed: {}", log::describe(e));
                return "the command failed: " + QString::fromStdString(e.what());
            }
        }
    return {};
}

} // namespace glimbrel::app
