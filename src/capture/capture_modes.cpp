/*
 * Answers what a capture mode does from a constant table with one row per mode. Callers walk the
 * whole table or ask for a single row, and whether the overlay is needed follows from the row's
 * take, so a new mode gets that answer without a case of its own.
 */
#include "capture/capture_modes.h"

#include "hotkeys/hotkey_ids.h"

#include <algorithm>
#include <array>

namespace glimbrel::capture {
namespace {

// Rows are found by their mode field, so their order may differ from the enum's. The capture type
// does not identify a mode: region, text and upload_region all have "region".
constexpr std::array<ModeRow, 9> MODES = {{
    {CaptureMode::region, "region", "Select an area of the screen and open it in the editor",
     hotkeys::HOTKEY_REGION, "Capture area", "region", Take::region, Outcome::editor},
    {CaptureMode::fullscreen, "fullscreen", "Capture the whole desktop into the editor",
     hotkeys::HOTKEY_FULLSCREEN, "Capture fullscreen", "fullscreen", Take::whole_desktop,
     Outcome::editor},
    {CaptureMode::window, "window", "Click a window to capture it", hotkeys::HOTKEY_WINDOW,
     "Capture window", "window", Take::window_or_region, Outcome::editor},
    {CaptureMode::active_window, "active-window", "Capture the focused window at once",
     hotkeys::HOTKEY_ACTIVE_WINDOW, "Capture active window", "active_window", Take::focused_window,
     Outcome::editor},
    {CaptureMode::previous_area, "previous", "Capture the area selected last time again", 0,
     "Capture previous area", "previous_area", Take::last_region, Outcome::editor},
    {CaptureMode::scrolling, "scrolling", "Select an area, scroll it and stitch one tall picture",
     hotkeys::HOTKEY_SCROLLING, "Scrolling capture", "scrolling", Take::scrolled_region,
     Outcome::editor},
    {CaptureMode::text, "text", "Select an area and copy its text", hotkeys::HOTKEY_CAPTURE_TEXT,
     "Capture text", "region", Take::region, Outcome::text},
    {CaptureMode::pin, "pin", "Select an area and pin it above the other windows",
     hotkeys::HOTKEY_PIN, "Pin to screen", "pin", Take::region, Outcome::pin},
    {CaptureMode::upload_region, "upload-region", "Select an area and upload it",
     hotkeys::HOTKEY_UPLOAD_REGION, nullptr, "region", Take::region, Outcome::editor_upload},
}};

} // namespace

std::span<const ModeRow> capture_modes() {
    return MODES;
}

// The search result is dereferenced unchecked, so each CaptureMode value must have a row. The
// reference points into the static table and stays valid.
const ModeRow& mode_row(CaptureMode mode) {
    return *std::find_if(MODES.begin(), MODES.end(),
                         [mode](const ModeRow& r) { return r.mode == mode; });
}

// last_region is left out because its rectangle is already known; text, pin and upload_region
// count, as they take a region.
bool selects_region(CaptureMode mode) {
    const Take take = mode_row(mode).take;
    return take == Take::region || take == Take::window_or_region || take == Take::scrolled_region;
}

} // namespace glimbrel::capture
