// The local socket through which a start hands its command to the copy that is already
// running. It lives in a folder that only this user can reach, and each end checks that the
// other runs as this user. A request is the command's arguments as one line of JSON; the
// answer is the line "ok" or "error " and a message.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace glimbrel::app {

// Longer requests are refused, so a peer cannot make the running copy buffer without end.
inline constexpr qsizetype MAX_REQUEST_BYTES = 1 << 20;
inline constexpr int ANSWER_TIMEOUT_MS = 5000;

struct SocketPlace {
    QString path; // empty when `error` says why there is none
    QString error;
};
SocketPlace command_socket_place();

QByteArray encode_request(const QStringList& arguments);
// The arguments of one request line (without its newline); nothing when it is not one.
std::optional<QStringList> decode_request(const QByteArray& line);

struct Delivery {
    enum Outcome { delivered, no_copy, failed } outcome;
    QString message; // failed: what went wrong
};

// Hands `arguments` to the running copy and waits for its answer.
Delivery deliver(const QStringList& arguments);

} // namespace glimbrel::app
