// Turns the display server's hotkey presses into calls of `callback(id)` before the
// toolkit's own event handling sees (and drops) them.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <functional>

namespace glimbrel::platform {
class GlobalHotkeys;
}

namespace glimbrel::hotkeys {

class HotkeyFilter final : public QAbstractNativeEventFilter {
  public:
    HotkeyFilter(const platform::GlobalHotkeys& hotkeys, std::function<void(int)> callback);

    // Never lets a failure escape: it is logged and the event passes on.
    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

  private:
    const platform::GlobalHotkeys& hotkeys_;
    std::function<void(int)> callback_;
};

} // namespace glimbrel::hotkeys
