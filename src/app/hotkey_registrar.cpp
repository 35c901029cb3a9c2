/*
 * Claims the configured key combinations system-wide and reports presses as the `pressed` signal
 * with the hotkey's id. The platform backend is created on first use, and a press reaches the
 * object either through the backend's own callback or through a native event filter; both routes
 * queue the signal. Registration walks the HOTKEYS table, fills `_in_force` by id and emits that
 * map, and a desktop that assigns keys itself can correct the map later. Registering does not
 * release earlier grabs, which is the job of `unregister_hotkeys`.
 */
#include "app/hotkey_registrar.h"

#include "core/logging.h"
#include "core/settings.h"
#include "hotkeys/hotkey_filter.h"
#include "hotkeys/hotkey_ids.h"
#include "hotkeys/hotkey_settings.h"
#include "hotkeys/hotkey_string.h"
#include "platform/hotkeys.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <map>
#include <utility>

namespace glimbrel::app {
namespace {

// A failed load yields an empty record instead of an exception, so registration still runs and
// actions with a default key can fall back to it.
settings::Record loaded_settings() {
    try {
        return settings::load_settings_without_secrets();
    } catch (const std::exception& e) {
        log::get("glimbrel")->warn("hotkey settings unreadable: {}", log::describe(e));
    }
    return settings::Record::object();
}

} // namespace

HotkeyRegistrar::HotkeyRegistrar(QObject* parent) : QObject(parent) {}

HotkeyRegistrar::~HotkeyRegistrar() {
    // The filter's callback captures this object and the filter is built on the backend, so it
    // must go before either is destroyed.
    uninstall_filter();
}

platform::GlobalHotkeys& HotkeyRegistrar::_global_hotkeys() {
    if (!_hotkeys) {
        _hotkeys = platform::create_global_hotkeys();
        // Where the desktop decides, its word replaces the combination asked for.
        _hotkeys->deliver_to(
            [this](int id) {
                // Queued, so the slots run later from this object's event loop, not inside the
                // backend's callback.
                QMetaObject::invokeMethod(
                    this, [this, id] { emit pressed(id); }, Qt::QueuedConnection);
            },
            [this](int id, const std::string& combination) {
                _desktop_assigns = true;
                // An empty combination means the desktop gave this action no key, so its entry
                // goes; the whole map is then emitted again.
                if (combination.empty())
                    _in_force.remove(id);
                else
                    _in_force[id] = QString::fromStdString(combination);
                emit registered(_in_force);
            });
    }
    return *_hotkeys;
}

void HotkeyRegistrar::register_hotkeys() {
    auto& hotkeys = _global_hotkeys();
    if (!hotkeys.available()) {
        log::get("glimbrel")->warn("global hotkeys are not available on this display");
        // Leaves before `_in_force` is cleared, and neither signal is emitted.
        return;
    }
    const settings::Record record = loaded_settings();
    QStringList failed;
    _in_force.clear();
    std::map<std::pair<unsigned, unsigned>, const char*> taken; // by the action holding it
    for (const auto& hotkey : hotkeys::HOTKEYS) {
        const QString text = hotkeys::configured_combination(record, hotkey);
        hotkeys.describe_hotkey(hotkey.id, hotkey.action);
        auto [modifiers, key] = hotkeys::parse_hotkey_string(text);
        if (key == 0 && hotkey.default_virtual_key == 0) {
            // No combination set and none by default: only a desktop that binds keys
            // itself is offered the action.
            if (hotkeys.desktop_decides())
                hotkeys.register_hotkey(hotkey.id, 0, 0);
            continue;
        }
        if (key == 0) {
            if (hotkey.default_virtual_key == 0)
                continue;
            // Text that gives no key falls back to Ctrl+Alt plus the action's default key;
            // modifiers parsed from it are dropped.
            modifiers = platform::MODIFIER_CONTROL | platform::MODIFIER_ALT;
            key = hotkey.default_virtual_key;
        }
        // The system would let a second grab of this program's own replace the first.
        if (const auto [holder, added] = taken.try_emplace({modifiers, key}, hotkey.action); !added)
            failed
                << QStringLiteral("%1 (already used by Glimbrel's %2)").arg(text, holder->second);
        else if (const auto error = hotkeys.register_hotkey(hotkey.id, modifiers, key))
            failed << (error->in_use
                           ? QStringLiteral("%1 (already used by another program)").arg(text)
                           : QStringLiteral("%1 (error %2)").arg(text).arg(error->code));
        else
            _in_force[hotkey.id] = hotkeys::hotkey_text(modifiers, key);
    }
    // Emitted even when the map is empty or some combinations failed; the failures follow in one
    // separate signal.
    emit registered(_in_force);
    if (!failed.isEmpty())
        emit registration_failed(failed);
}

bool HotkeyRegistrar::available() {
    return _global_hotkeys().available();
}

void HotkeyRegistrar::unregister_hotkeys() {
    // Without a backend nothing was ever registered, so none is created just to release keys.
    if (!_hotkeys)
        return;
    for (const auto& hotkey : hotkeys::HOTKEYS)
        _hotkeys->unregister_hotkey(hotkey.id);
}

void HotkeyRegistrar::install_filter() {
    // The press is handled after the native event that carries it, outside the toolkit's
    // own event processing: the capture procedure runs an event loop of its own.
    _hotkey_filter = std::make_unique<hotkeys::HotkeyFilter>(_global_hotkeys(), [this](int id) {
        QMetaObject::invokeMethod(
            this, [this, id] { emit pressed(id); }, Qt::QueuedConnection);
    });
    QCoreApplication::instance()->installNativeEventFilter(_hotkey_filter.get());
}

void HotkeyRegistrar::uninstall_filter() {
    // The application object may already be gone at shutdown; the filter is detached first and
    // only then destroyed.
    if (_hotkey_filter && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(_hotkey_filter.get());
    _hotkey_filter.reset();
}

} // namespace glimbrel::app
