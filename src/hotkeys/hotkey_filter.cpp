/*
 * Asks the platform layer whether a native event is a hotkey press and, if so, runs the callback
 * and swallows the event. The hotkeys object is held by reference and must outlive the filter.
 */
#include "hotkeys/hotkey_filter.h"

#include "core/logging.h"
#include "platform/hotkeys.h"

namespace glimbrel::hotkeys {

HotkeyFilter::HotkeyFilter(const platform::GlobalHotkeys& hotkeys,
                           std::function<void(int)> callback)
    : hotkeys_(hotkeys), callback_(std::move(callback)) {}

bool HotkeyFilter::nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) {
    try {
        const int id = hotkeys_.hotkey_id(event_type.constData(), message);
        // Id 0 means the event is no hotkey press, and Qt handles it as usual.
        if (!id)
            return false;
        callback_(id);
        if (result)
            *result = 0;
        return true;
    } catch (const std::exception& e) {
        log::get("glimbrel")->warn("nativeEventFilter error\n{}", log::describe(e));
    } catch (...) {
        log::get("glimbrel")->warn("nativeEventFilter error\nunknown exception");
    }
    return false;
}

} // namespace glimbrel::hotkeys
