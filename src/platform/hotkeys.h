// System-wide hotkeys. Combinations are given in the Win32 form the hotkey strings parse to
// (modifier flags and a virtual-key code); each backend maps them to its own keys.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace glimbrel::platform {

inline constexpr unsigned MODIFIER_ALT = 0x1;
inline constexpr unsigned MODIFIER_CONTROL = 0x2;
inline constexpr unsigned MODIFIER_SHIFT = 0x4;
inline constexpr unsigned MODIFIER_WIN = 0x8;

struct HotkeyError {
    bool in_use = false; // another program (or another copy of this one) holds the combination
    int code = 0;        // the system's error code
};

class GlobalHotkeys {
  public:
    virtual ~GlobalHotkeys() = default;
    // False where the display offers no system-wide hotkeys (no display connection).
    virtual bool available() const = 0;
    // All or nothing: on failure nothing of the combination stays registered.
    virtual std::optional<HotkeyError> register_hotkey(int id, unsigned modifiers,
                                                       unsigned virtual_key) = 0;
    // Harmless for ids that are not registered.
    virtual void unregister_hotkey(int id) = 0;
    // The id of the registered hotkey that a native event of the toolkit presses, or 0.
    virtual int hotkey_id(const char* event_type, const void* message) const = 0;

    // Where a desktop service, not the toolkit's native events, delivers the presses and
    // decides the combinations (the registered one is then only a preference): the service
    // may take a while and may assign another combination, or none. `description` names
    // the action for the desktop's own shortcut settings; `pressed` gets the id of each press
    // and `assigned` the combination in force for an id, as the desktop writes it (empty:
    // none), whenever the desktop tells. Backends whose presses arrive as native events keep
    // these defaults.
    virtual void describe_hotkey(int /*id*/, const std::string& /*description*/) {}
    // Whether the desktop decides the combinations: an action with none set is offered to
    // it (registered with modifiers and key 0) for the user to bind there.
    virtual bool desktop_decides() const { return false; }
    virtual void
    deliver_to(std::function<void(int id)> /*pressed*/,
               std::function<void(int id, const std::string& combination)> /*assigned*/) {}
};

// Hotkeys of the current backend; key presses arrive among the toolkit's native events.
std::unique_ptr<GlobalHotkeys> create_global_hotkeys();

} // namespace glimbrel::platform
