// The capture modes as one table: what each takes, and where a user asks for it (the word of
// `glimbrel capture WORD`, the global hotkey's id, the tray entry).
#pragma once

#include <span>

namespace glimbrel::capture {

enum class CaptureMode {
    region,
    fullscreen,
    upload_region,
    previous_area,
    window,
    active_window,
    scrolling,
    text,
    pin,
};

// What a mode takes from the picture.
enum class Take {
    whole_desktop,
    region,           // dragged on the overlay; a click takes the whole desktop
    window_or_region, // a click on the overlay takes the window under the pointer, a drag a region
    last_region,      // the region selected last time
    focused_window,   // the frame of the window with the keyboard focus, without the overlay
    scrolled_region,  // a region, scrolled and stitched into one tall picture; a click: the desktop
};

// What becomes of the picture.
enum class Outcome {
    editor,
    editor_upload, // an editor that starts an upload by itself
    text,          // its text goes to the clipboard
    pin,           // a window of its own above the others
};

struct ModeRow {
    CaptureMode mode;
    const char* word;         // `glimbrel capture WORD`
    const char* description;  // for the command line's help
    int hotkey_id;            // one of hotkeys::HOTKEYS
    const char* tray_label;   // null: no tray entry
    const char* capture_type; // "capture_type" of the usage event
    Take take;
    Outcome outcome;
};

std::span<const ModeRow> capture_modes();
const ModeRow& mode_row(CaptureMode mode);
// Whether `mode` shows the overlay before its picture is ready.
bool selects_region(CaptureMode mode);

} // namespace glimbrel::capture
