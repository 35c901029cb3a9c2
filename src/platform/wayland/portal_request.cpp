#include "platform/wayland/portal_request.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace glimbrel::platform::wayland {
namespace {

constexpr const char* REQUEST_INTERFACE = "org.freedesktop.portal.Request";

// Where the portal puts the request object of `token` for this connection.
QString request_path(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

bool missing_service(const QDBusError& error) {
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownObject:
        return true;
    default:
        return false;
    }
}

// One request in flight: listens on its path, ends once with an answer and deletes itself.
class PendingRequest : public QObject {
  public:
    PendingRequest(QObject* context, std::function<void(const PortalAnswer&)> done)
        : context_(context), done_(std::move(done)) {}

    void start(const QString& interface, const QString& method, QVariantList arguments,
               QVariantMap options, int timeout_ms) {
        static unsigned counter = 0;
        const QString token = QStringLiteral("glimbrel%1").arg(++counter);
        options.insert(QStringLiteral("handle_token"), token);
        // Listening starts before the call: the answer may come before the call returns.
        path_ = request_path(bus_, token);
        listen(true);
        connect(&relay_, &SignalRelay::received, this, [this](const QDBusMessage& message) {
            const QVariantList arguments = message.arguments();
            if (arguments.size() < 2)
                return;
            const uint response = arguments[0].toUInt();
            constexpr PortalAnswer::Outcome OUTCOMES[] = {PortalAnswer::Outcome::answered,
                                                          PortalAnswer::Outcome::cancelled};
            finish({response < 2 ? OUTCOMES[response] : PortalAnswer::Outcome::refused,
                    qdbus_cast<QVariantMap>(arguments[1]),
                    {}});
        });
        QTimer::singleShot(timeout_ms, this, [this] {
            // The request would go on without anyone to take its answer.
            bus_.call(QDBusMessage::createMethodCall(PORTAL_SERVICE, path_, REQUEST_INTERFACE,
                                                     QStringLiteral("Close")),
                      QDBus::NoBlock);
            finish({PortalAnswer::Outcome::timed_out, {}, {}});
        });

        auto message =
            QDBusMessage::createMethodCall(PORTAL_SERVICE, PORTAL_PATH, interface, method);
        message.setArguments(arguments << options);
        auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(message, timeout_ms), this);
        connect(call, &QDBusPendingCallWatcher::finished, this, [this, call] {
            const QDBusPendingReply<QDBusObjectPath> reply = *call;
            if (reply.isError()) {
                const QDBusError error = reply.error();
                finish({missing_service(error) ? PortalAnswer::Outcome::no_service
                                               : PortalAnswer::Outcome::failed,
                        {},
                        error.name() + QStringLiteral(": ") + error.message()});
            } else if (const QString given = reply.value().path(); given != path_) {
                // Portals before version 0.9 chose the path themselves.
                listen(false);
                path_ = given;
                listen(true);
            }
        });
    }

  private:
    void listen(bool on) {
        relay_portal_signal(relay_, path_, QString::fromLatin1(REQUEST_INTERFACE),
                            QStringLiteral("Response"), on);
    }

    void finish(const PortalAnswer& answer) {
        if (finished_)
            return;
        finished_ = true;
        listen(false);
        if (context_)
            done_(answer);
        deleteLater();
    }

    QDBusConnection bus_ = QDBusConnection::sessionBus();
    QPointer<QObject> context_;
    std::function<void(const PortalAnswer&)> done_;
    SignalRelay relay_;
    QString path_;
    bool finished_ = false;
};

} // namespace

void relay_portal_signal(SignalRelay& relay, const QString& path, const QString& interface,
                         const QString& name, bool on) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QString::fromLatin1(PORTAL_SERVICE);
    const char* slot = SLOT(relay(QDBusMessage));
    if (on)
        bus.connect(service, path, interface, name, &relay, slot);
    else
        bus.disconnect(service, path, interface, name, &relay, slot);
}

void ask_portal_async(const QString& interface, const QString& method, QVariantList arguments,
                      QVariantMap options, int timeout_ms, QObject* context,
                      std::function<void(const PortalAnswer&)> done) {
    if (!QDBusConnection::sessionBus().isConnected()) {
        QTimer::singleShot(0, context, [done] {
            done({PortalAnswer::Outcome::no_service, {}, QStringLiteral("no session bus")});
        });
        return;
    }
    auto* request = new PendingRequest(context, std::move(done));
    request->start(interface, method, std::move(arguments), std::move(options), timeout_ms);
}

PortalAnswer ask_portal(const QString& interface, const QString& method, QVariantList arguments,
                        QVariantMap options, int timeout_ms) {
    QEventLoop loop;
    std::optional<PortalAnswer> answer;
    ask_portal_async(interface, method, std::move(arguments), std::move(options), timeout_ms, &loop,
                     [&](const PortalAnswer& given) {
                         answer = given;
                         loop.quit();
                     });
    if (!answer)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *answer;
}

QVariant portal_property(const QString& interface, const QString& name) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {};
    auto message = QDBusMessage::createMethodCall(PORTAL_SERVICE, PORTAL_PATH,
                                                  QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("Get"));
    message << interface << name;
    const QDBusMessage reply = bus.call(message, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

} // namespace glimbrel::platform::wayland
