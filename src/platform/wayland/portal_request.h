// One request to the desktop portal: the method call and the Response signal that answers
// it on its own object path. Used on the GUI thread only.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace glimbrel::platform::wayland {

inline constexpr const char* PORTAL_SERVICE = "org.freedesktop.portal.Desktop";
inline constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";

struct PortalAnswer {
    enum class Outcome {
        answered,   // Response 0: `results` holds the answer
        cancelled,  // Response 1: the user said no at the desktop's prompt
        refused,    // Response 2: the desktop ended the request itself
        no_service, // nothing on the bus offers the interface
        timed_out,  // no Response within the time given
        failed,     // the call returned an error; `error` names it
    };
    Outcome outcome = Outcome::failed;
    QVariantMap results;
    QString error;
};

// Calls `method` of the portal's `interface` with `arguments` followed by `options` (which
// get the request's handle token); `done` gets its Response, or what went wrong, within
// `timeout_ms`, on the thread of `context` (never after `context` is gone). Only the portal's
// own bus name may answer.
void ask_portal_async(const QString& interface, const QString& method, QVariantList arguments,
                      QVariantMap options, int timeout_ms, QObject* context,
                      std::function<void(const PortalAnswer&)> done);

// The same, waiting for the answer. Events go on being handled meanwhile, user input
// excepted, so the program's windows stay drawn.
PortalAnswer ask_portal(const QString& interface, const QString& method, QVariantList arguments,
                        QVariantMap options, int timeout_ms);

// The value of a property of the portal's `interface`, or an invalid variant when no portal
// offers it.
QVariant portal_property(const QString& interface, const QString& name);

// Hands a signal of the bus on as a Qt signal, whatever its arguments.
class SignalRelay : public QObject {
    Q_OBJECT

  signals:
    void received(const QDBusMessage& message);

  public slots:
    void relay(const QDBusMessage& message) { emit received(message); }
};

// Connects (or disconnects) `relay` to the portal's signal `name` of `interface` on `path`.
void relay_portal_signal(SignalRelay& relay, const QString& path, const QString& interface,
                         const QString& name, bool on);

} // namespace glimbrel::platform::wayland
