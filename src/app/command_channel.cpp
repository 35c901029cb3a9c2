/*
 * Carries a command to the copy that is already running and defines how requests look on the wire.
 * The sender finds the socket path, connects, checks who is at the other end, writes one request
 * line and blocks until one answer line or a deadline. What goes wrong on the way comes back as a
 * Delivery with a message, and a socket nobody serves gets an outcome of its own. The path and the
 * request decoding are also used by the serving end, so both sides must keep to the same format.
 */
#include "app/command_channel.h"

#include "platform/private_socket.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>

namespace glimbrel::app {
namespace {

constexpr int CONNECT_TIMEOUT_MS = 1000;

Delivery failed(const QString& message) {
    return {Delivery::failed, message};
}

// The answer line, or nothing when none came before the deadline.
std::optional<QByteArray> read_answer(QLocalSocket& socket) {
    // One deadline covers the whole answer, so a peer that sends a byte at a time cannot stretch
    // the wait.
    const QDeadlineTimer deadline(ANSWER_TIMEOUT_MS);
    QByteArray answer;
    while (!answer.contains('\n')) {
        // Bytes that came in earlier, for example while the request was being written, are taken
        // first: waitForReadyRead waits for new data and could time out with the answer already
        // buffered.
        if (socket.bytesAvailable() == 0 &&
            !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return std::nullopt;
        answer += socket.readAll();
        if (answer.size() > MAX_REQUEST_BYTES)
            return std::nullopt;
    }
    return answer.left(answer.indexOf('\n'));
}

} // namespace

SocketPlace command_socket_place() {
    const platform::PrivateFolder folder = platform::private_socket_folder();
    if (folder.path.empty())
        return {{}, QString::fromStdString(folder.error)};
    return {QString::fromStdU16String((folder.path / "commands").u16string()), {}};
}

QByteArray encode_request(const QStringList& arguments) {
    // Compact JSON holds no raw newline, and one inside an argument is escaped, so the added
    // newline is the only one and ends the request. {"open", "--clipboard"} becomes
    // ["open","--clipboard"] and a newline.
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) +
           '\n';
}

std::optional<QStringList> decode_request(const QByteArray& line) {
    const QJsonDocument document = QJsonDocument::fromJson(line);
    // Text that does not parse gives a null document, which is refused here too. An empty array
    // passes and gives an empty list.
    if (!document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        arguments << value.toString();
    }
    return arguments;
}

Delivery deliver(const QStringList& arguments) {
    const SocketPlace place = command_socket_place();
    if (place.path.isEmpty())
        return failed(place.error);
    QLocalSocket socket;
    socket.connectToServer(place.path);
    if (!socket.waitForConnected(CONNECT_TIMEOUT_MS)) {
        // No socket, or one that nobody listens on, means that no copy runs. Other errors, a
        // time-out among them, may come from a copy that exists, so they count as failures.
        if (socket.error() == QLocalSocket::ServerNotFoundError ||
            socket.error() == QLocalSocket::ConnectionRefusedError)
            return {Delivery::no_copy, {}};
        return failed(QString("cannot reach the running copy at %1: %2")
                          .arg(place.path, socket.errorString()));
    }
    // Checked before the write, so the arguments never reach another user's process.
    if (!platform::peer_is_this_user(socket.socketDescriptor()))
        return failed(place.path + " is served by another user");
    socket.write(encode_request(arguments));
    socket.waitForBytesWritten(ANSWER_TIMEOUT_MS);
    const std::optional<QByteArray> answer = read_answer(socket);
    if (!answer && socket.state() == QLocalSocket::UnconnectedState)
        return failed("the running copy closed the connection without answering");
    if (!answer)
        return failed(
            QString("the running copy did not answer within %1 s").arg(ANSWER_TIMEOUT_MS / 1000));
    if (*answer == "ok")
        return {Delivery::delivered, {}};
    // The prefix with its space is six characters, hence mid(6): "error not a command" gives "not
    // a command".
    if (answer->startsWith("error "))
        return failed("the running copy refused the command: " + QString::fromUtf8(answer->mid(6)));
    return failed("the running copy gave an answer this version does not understand");
}

} // namespace glimbrel::app
