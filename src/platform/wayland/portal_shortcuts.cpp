#include "platform/wayland/portal_shortcuts.h"

#include "platform/wayland/portal_request.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QTimer>

#include <cstdio>
#include <map>

namespace glimbrel::platform::wayland {

// One shortcut of BindShortcuts and of its answer: id and properties.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

} // namespace glimbrel::platform::wayland

Q_DECLARE_METATYPE(glimbrel::platform::wayland::PortalShortcut)

namespace glimbrel::platform::wayland {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

namespace {

const QString SHORTCUTS_INTERFACE = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
constexpr int SESSION_TIMEOUT_MS = 10000;
// KDE asks the user to confirm new shortcuts.
constexpr int BIND_TIMEOUT_MS = 120000;

struct Binding {
    std::string description;
    std::string trigger;
};

class PortalShortcuts final : public QObject, public GlobalHotkeys {
  public:
    PortalShortcuts() {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        connect(&activated_, &SignalRelay::received, this, [this](const QDBusMessage& message) {
            const QVariantList arguments = message.arguments();
            if (pressed_ && arguments.size() >= 2 && is_ours(arguments[0]))
                if (const int id = arguments[1].toString().toInt())
                    pressed_(id);
        });
        connect(&changed_, &SignalRelay::received, this, [this](const QDBusMessage& message) {
            const QVariantList arguments = message.arguments();
            if (arguments.size() >= 2 && is_ours(arguments[0]))
                tell_assigned(arguments[1]);
        });
        relay_portal_signal(activated_, PORTAL_PATH, SHORTCUTS_INTERFACE,
                            QStringLiteral("Activated"), true);
        relay_portal_signal(changed_, PORTAL_PATH, SHORTCUTS_INTERFACE,
                            QStringLiteral("ShortcutsChanged"), true);
    }

    ~PortalShortcuts() override {
        relay_portal_signal(activated_, PORTAL_PATH, SHORTCUTS_INTERFACE,
                            QStringLiteral("Activated"), false);
        relay_portal_signal(changed_, PORTAL_PATH, SHORTCUTS_INTERFACE,
                            QStringLiteral("ShortcutsChanged"), false);
        close_session();
    }

    bool available() const override { return true; }

    std::optional<HotkeyError> register_hotkey(int id, unsigned modifiers,
                                               unsigned virtual_key) override {
        bindings_[id].trigger = preferred_trigger(modifiers, virtual_key);
        bind_soon();
        return std::nullopt;
    }
    void unregister_hotkey(int id) override {
        if (bindings_.erase(id))
            bind_soon();
    }
    int hotkey_id(const char*, const void*) const override { return 0; }

    bool desktop_decides() const override { return true; }
    void describe_hotkey(int id, const std::string& description) override {
        descriptions_[id] = description;
    }
    void deliver_to(std::function<void(int)> pressed,
                    std::function<void(int, const std::string&)> assigned) override {
        pressed_ = std::move(pressed);
        assigned_ = std::move(assigned);
    }

  private:
    bool is_ours(const QVariant& session) const {
        return !session_.isEmpty() && session.value<QDBusObjectPath>().path() == session_;
    }

    // Registrations come one by one; the desktop gets the whole set once.
    void bind_soon() {
        if (!bind_queued_)
            QTimer::singleShot(0, this, [this] { bind(); });
        bind_queued_ = true;
    }

    // A session's shortcuts are bound once: a changed set takes a new session.
    void bind() {
        bind_queued_ = false;
        if (busy_) {
            bind_again_ = true;
            return;
        }
        close_session();
        if (bindings_.empty())
            return;
        busy_ = true;
        static unsigned counter = 0;
        ask_portal_async(
            SHORTCUTS_INTERFACE, QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), QStringLiteral("glimbrel%1").arg(++counter)}},
            SESSION_TIMEOUT_MS, this, [this](const PortalAnswer& answer) {
                session_ = answer.results.value(QStringLiteral("session_handle")).toString();
                if (answer.outcome != PortalAnswer::Outcome::answered || session_.isEmpty()) {
                    report("no shortcuts session", answer);
                    return done();
                }
                bind_shortcuts();
            });
    }

    void bind_shortcuts() {
        QList<PortalShortcut> shortcuts;
        for (const auto& [id, binding] : bindings_) {
            QVariantMap properties{
                {QStringLiteral("description"),
                 QString::fromStdString(descriptions_.count(id) ? descriptions_[id]
                                                                : "Hotkey " + std::to_string(id))}};
            if (!binding.trigger.empty())
                properties.insert(QStringLiteral("preferred_trigger"),
                                  QString::fromStdString(binding.trigger));
            shortcuts.append({QString::number(id), properties});
        }
        ask_portal_async(SHORTCUTS_INTERFACE, QStringLiteral("BindShortcuts"),
                         {QVariant::fromValue(QDBusObjectPath(session_)),
                          QVariant::fromValue(shortcuts), QString()},
                         {}, BIND_TIMEOUT_MS, this, [this](const PortalAnswer& answer) {
                             if (answer.outcome == PortalAnswer::Outcome::answered)
                                 tell_assigned(answer.results.value(QStringLiteral("shortcuts")));
                             else
                                 report("shortcuts not bound", answer);
                             done();
                         });
    }

    void done() {
        busy_ = false;
        if (std::exchange(bind_again_, false))
            bind();
    }

    // Every bound id gets its trigger; one the desktop left out has none.
    void tell_assigned(const QVariant& shortcuts) {
        std::map<int, std::string> triggers;
        for (const auto& [id, binding] : bindings_)
            triggers[id];
        const auto list = qdbus_cast<QList<PortalShortcut>>(shortcuts);
        for (const PortalShortcut& shortcut : list)
            if (const int id = shortcut.id.toInt(); triggers.count(id))
                triggers[id] = shortcut.properties.value(QStringLiteral("trigger_description"))
                                   .toString()
                                   .toStdString();
        if (assigned_)
            for (const auto& [id, trigger] : triggers)
                assigned_(id, trigger);
    }

    void report(const char* what, const PortalAnswer& answer) {
        std::fprintf(stderr, "Glimbrel: global shortcuts portal: %s (%d %s)\n", what,
                     int(answer.outcome), answer.error.toUtf8().constData());
    }

    void close_session() {
        if (session_.isEmpty())
            return;
        QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(PORTAL_SERVICE, session_,
                                           QStringLiteral("org.freedesktop.portal.Session"),
                                           QStringLiteral("Close")),
            QDBus::NoBlock);
        session_.clear();
    }

    std::map<int, Binding> bindings_;
    std::map<int, std::string> descriptions_;
    std::function<void(int)> pressed_;
    std::function<void(int, const std::string&)> assigned_;
    SignalRelay activated_;
    SignalRelay changed_;
    QString session_;
    bool bind_queued_ = false;
    bool busy_ = false;
    bool bind_again_ = false;
};

} // namespace

bool shortcuts_portal_offered() {
    return portal_property(SHORTCUTS_INTERFACE, QStringLiteral("version")).isValid();
}

std::unique_ptr<GlobalHotkeys> make_portal_shortcuts() {
    return std::make_unique<PortalShortcuts>();
}

std::string preferred_trigger(unsigned modifiers, unsigned virtual_key) {
    std::string key;
    if (virtual_key >= '0' && virtual_key <= '9')
        key = char(virtual_key);
    else if (virtual_key >= 'A' && virtual_key <= 'Z')
        key = char(virtual_key - 'A' + 'a');
    else if (virtual_key >= 0x70 && virtual_key <= 0x87) // F1 to F24
        key = 'F' + std::to_string(virtual_key - 0x6f);
    else if (virtual_key == 0x2c)
        key = "Print";
    else
        return {};
    struct Modifier {
        unsigned flag;
        const char* name;
    };
    constexpr Modifier MODIFIERS[] = {{MODIFIER_CONTROL, "CTRL"},
                                      {MODIFIER_ALT, "ALT"},
                                      {MODIFIER_SHIFT, "SHIFT"},
                                      {MODIFIER_WIN, "LOGO"}};
    std::string trigger;
    for (const auto& [flag, name] : MODIFIERS)
        if (modifiers & flag)
            trigger.append(name).append("+");
    return trigger.append(key);
}

} // namespace glimbrel::platform::wayland
