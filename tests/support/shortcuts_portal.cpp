// Stands in for a desktop portal that offers global shortcuts (as KDE Plasma's does), on
// the session bus: org.freedesktop.portal.GlobalShortcuts with CreateSession, BindShortcuts
// and the Activated signal, each request answered by its Response signal. It assigns every
// shortcut "Desk+" and its preferred trigger.
// Standard output: "ready", then per bound shortcut "bind SESSION ID PREFERRED", and
// "closed SESSION". Standard input: "activate ID" presses the shortcut in the newest session.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {

const QString PATH = "/org/freedesktop/portal/desktop";
const QString INTERFACE = "org.freedesktop.portal.GlobalShortcuts";

struct Shortcut {
    QString id;
    QVariantMap properties;
};

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

Q_DECLARE_METATYPE(Shortcut)

QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

namespace {

class Portal : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override {
        return "<interface name=\"org.freedesktop.portal.GlobalShortcuts\">"
               "<method name=\"CreateSession\"><arg type=\"a{sv}\" direction=\"in\"/>"
               "<arg type=\"o\" direction=\"out\"/></method>"
               "<method name=\"BindShortcuts\"><arg type=\"o\" direction=\"in\"/>"
               "<arg type=\"a(sa{sv})\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
               "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"o\" direction=\"out\"/>"
               "</method><property name=\"version\" type=\"u\" access=\"read\"/></interface>";
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        const QVariantList arguments = message.arguments();
        if (message.interface() == "org.freedesktop.DBus.Properties" && member == "Get" &&
            arguments.value(0).toString() == INTERFACE) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(1u))));
            return true;
        }
        if (message.interface() == "org.freedesktop.portal.Session" && member == "Close") {
            say("closed " + message.path());
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() != INTERFACE)
            return false;
        if (member == "CreateSession") {
            const QVariantMap options = qdbus_cast<QVariantMap>(arguments.value(0));
            session_ =
                QString("%1/session/%2/%3")
                    .arg(PATH, sender_part(message), options["session_handle_token"].toString());
            answer(message, connection, options, {{"session_handle", session_}});
            return true;
        }
        if (member == "BindShortcuts") {
            const QString session = qdbus_cast<QDBusObjectPath>(arguments.value(0)).path();
            QList<Shortcut> assigned;
            for (Shortcut shortcut : qdbus_cast<QList<Shortcut>>(arguments.value(1))) {
                const QString preferred = shortcut.properties.value("preferred_trigger").toString();
                say(QString("bind %1 %2 %3").arg(session, shortcut.id, preferred));
                shortcut.properties["trigger_description"] =
                    preferred.isEmpty() ? QString() : "Desk+" + preferred;
                assigned << shortcut;
            }
            answer(message, connection, qdbus_cast<QVariantMap>(arguments.value(3)),
                   {{"shortcuts", QVariant::fromValue(assigned)}});
            return true;
        }
        return false;
    }

    void activate(const QString& id) {
        auto signal = QDBusMessage::createSignal(PATH, INTERFACE, "Activated");
        signal << QVariant::fromValue(QDBusObjectPath(session_)) << id << quint64(0)
               << QVariantMap();
        QDBusConnection::sessionBus().send(signal);
    }

  private:
    static QString sender_part(const QDBusMessage& message) {
        return message.service().mid(1).replace('.', '_');
    }

    // The request's path, then its Response there.
    static void answer(const QDBusMessage& message, const QDBusConnection& connection,
                       const QVariantMap& options, const QVariantMap& results) {
        const QString request =
            QString("%1/request/%2/%3")
                .arg(PATH, sender_part(message), options["handle_token"].toString());
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        auto response = QDBusMessage::createTargetedSignal(
            message.service(), request, "org.freedesktop.portal.Request", "Response");
        response << 0u << results;
        connection.send(response);
    }

    QString session_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    Portal portal;
    if (!bus.registerVirtualObject(PATH, &portal, QDBusConnection::SubPath) ||
        !bus.registerService("org.freedesktop.portal.Desktop"))
        return 1;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[256];
        const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0)
            return QCoreApplication::quit();
        line[n] = 0;
        for (const QString& command : QString(line).split('\n', Qt::SkipEmptyParts))
            if (command.startsWith("activate "))
                portal.activate(command.mid(9).trimmed());
    });
    say("ready");
    return app.exec();
}
