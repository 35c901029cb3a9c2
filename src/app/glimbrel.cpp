/*
 * Connects the parts of the running program and passes work between them. The constructor wires
 * the capture session, editor launcher, pins, hotkeys, tray menu and update check; after that,
 * signals drive everything. A hotkey or tray entry calls capture() or one of the open methods, and
 * a finished picture comes back to _hand_over, which sends it to an editor, to text reading or to
 * a pin. Usage events pass through _send_usage_event, which holds them back until a first window
 * has been seen. cleanup() takes down hotkeys and tooltips, and the destructor removes the failure
 * handlers that point at this object.
 */
#include "app/glimbrel.h"

#include "capture/desktop_shortcuts.h"
#include "core/logging.h"
#include "editor/editor_dialogs.h"
#include "editor/tooltip_manager.h"
#include "hotkeys/hotkey_ids.h"
#include "hotkeys/hotkey_settings.h"
#include "onboarding/shortcuts_dialog.h"
#include "onboarding/tutorial_window.h"
#include "onboarding/welcome_splash.h"
#include "recent/capture_store.h"
#include "settings_ui/upload_config_dialog.h"
#include "support/diagnostics.h"
#include "widgets/running_controller.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>

namespace glimbrel::app {
namespace {

// The tray entries that show the combination of a global hotkey, besides the capture modes'.
struct HotkeyLabel {
    int id;
    // Has to match the entry's text in _menu_entries, since set_shortcut is told by this text
    // which entry to change.
    const char* label;
};
constexpr HotkeyLabel HOTKEY_LABELS[] = {
    {hotkeys::HOTKEY_OPEN_CLIPBOARD, "Open from clipboard"},
    {hotkeys::HOTKEY_OPEN_LATEST, "Open latest image"},
};

// How long the tray tells where the program went after the splash.
constexpr int IN_TRAY_MSECS = 6000;

// The hotkeys the tray icon's tooltip names, in its order.
constexpr int CAPTURE_HOTKEYS[] = {hotkeys::HOTKEY_REGION, hotkeys::HOTKEY_FULLSCREEN,
                                   hotkeys::HOTKEY_UPLOAD_REGION};

} // namespace

Glimbrel::Glimbrel(QApplication* application) : app(application) {
    // Nothing here needs a secret, and the credential store is slow to answer at first.
    _settings = settings::load_settings_without_secrets();
    connect(_text_scan, &editor::PictureScan::text_read, this, &editor::copy_read_text);
    connect(_text_scan, &editor::PictureScan::failed, this, [](const QString& message) {
        QMessageBox::warning(nullptr, QStringLiteral("Capture text"), message);
    });
    // This step and the next read _settings, so they follow its loading. Each catches its own
    // exceptions, and the program starts without the part that failed.
    _init_telemetry();
    _start_update_check();
    // The makers are set before any editor can open. The settings maker captures this object, so
    // that dialog gets the same wiring as the one opened from the tray.
    editor::set_dialog_makers({
        .upload_config = [](QWidget* parent) -> QWidget* {
            return new settings_ui::UploadConfigDialog(parent);
        },
        .settings = [this](QWidget* parent,
                           int page) { return _dialogs.make_settings_dialog(parent, page); },
        .shortcuts = [](QWidget* parent) -> QWidget* {
            return new onboarding::ShortcutsDialog(parent);
        },
        .tutorial = [](QWidget* parent) { onboarding::watch_tutorial(parent); },
    });

    // Created ahead of the connections below, several of which use _tray_menu as receiver or from
    // within their lambdas.
    _tray_menu = new TrayMenu(
        _menu_entries(), [this] { capture(capture::CaptureMode::region); }, this);
    tray = _tray_menu->icon();
    connect(_tray_menu, &TrayMenu::balloon_shown, this, &Glimbrel::balloon_shown);
    _capture.close_before_grab(_tray_menu->menu());
    connect(&_capture, &capture::CaptureSession::captured, this, &Glimbrel::_hand_over);
    // Modes that select a region are counted when the selector appears, so a selection the user
    // then cancels counts too. _hand_over counts the other modes.
    connect(&_capture, &capture::CaptureSession::selector_shown, this,
            [this](const capture::CaptureRequest& request) {
                _send_usage_event("capture", {{"capture_type", capture_type(request.mode)}});
            });
    connect(&_capture, &capture::CaptureSession::capture_failed, this,
            &Glimbrel::_tell_capture_failed);
    connect(&_capture, &capture::CaptureSession::capture_notice, this,
            [this](const QString& reason) {
                _tray_menu->show_balloon("Glimbrel — Scrolling capture", reason,
                                         QSystemTrayIcon::Information, 8000);
            });
    connect(&_capture, &capture::CaptureSession::no_previous_area, this, [this] {
        _tray_menu->show_balloon("Glimbrel",
                                 "No previous capture area. Take a region capture first.",
                                 QSystemTrayIcon::Information, 3000);
    });
    connect(&_editor_launcher, &EditorLauncher::balloon, _tray_menu, &TrayMenu::show_balloon);
    connect(&_editor_launcher, &EditorLauncher::pin_requested, &_pins,
            &PinLauncher::pin_from_editor);
    // The handler can be called on another thread, hence the detour through _warn_from_any_thread.
    // It captures this object, so the destructor has to take it out again; the same goes for the
    // next one.
    settings::on_save_failure([this](const std::string& reason) {
        _warn_from_any_thread("Glimbrel — Settings not saved",
                              "Settings cannot be saved: " + QString::fromStdString(reason) +
                                  "\nChanges last only until Glimbrel quits.");
    });
    recent::on_keep_failure([this](const std::string& reason) {
        _warn_from_any_thread(
            "Glimbrel — Captures not kept",
            "Recent captures cannot be written: " + QString::fromStdString(reason) +
                "\nSave or copy what you need from the editor.");
    });
    connect(&_editor_launcher, &EditorLauncher::image_opened, this, [this](const QString& source) {
        _send_usage_event("open_image", {{"source", source.toStdString()}});
    });
    connect(&_editor_launcher, &EditorLauncher::upload_finished, this,
            [this](const QString& backend, const upload::UploadResult& result) {
                support::mark_event(result.success ? "uploads_success" : "uploads_failed");
                // Only the server type, the outcome and the duration go into the event, nothing
                // else of the result.
                _send_usage_event("upload", {{"upload_backend", backend.toStdString()},
                                             {"upload_success", result.success},
                                             {"upload_ms", result.elapsed_ms}});
            });
    connect(&_hotkeys, &HotkeyRegistrar::pressed, this, &Glimbrel::_on_hotkey);
    connect(&_hotkeys, &HotkeyRegistrar::registered, this,
            [this](const QHash<int, QString>& in_force) {
                // Kept for the texts of remind_running and _after_splash. An id without a
                // combination gives an empty string from value(), here and in the loops below.
                _hotkeys_in_force = in_force;
                for (const auto& [id, label] : HOTKEY_LABELS)
                    _tray_menu->set_shortcut(label, in_force.value(id));
                for (const capture::ModeRow& mode : capture::capture_modes())
                    if (mode.tray_label)
                        _tray_menu->set_shortcut(mode.tray_label, in_force.value(mode.hotkey_id));
                QStringList keys;
                // An unset hotkey still adds an empty string, so that positions keep their
                // meaning: with only the full-screen one in force the list is "", "Ctrl+Alt+6",
                // "".
                for (const int id : CAPTURE_HOTKEYS)
                    keys << in_force.value(id);
                _tray_menu->set_capture_keys(keys);
            });
    connect(&_hotkeys, &HotkeyRegistrar::registration_failed, this,
            [this](const QStringList& failed) {
                // The first registration runs inside this constructor; the timer holds the warning
                // until the event loop is running and a second has passed.
                QTimer::singleShot(1000, this, [this, failed] {
                    _tray_menu->show_balloon(
                        "Glimbrel — Hotkey Warning",
                        "Could not register: " + failed.join(", ") +
                            "\nChoose other keys in Settings → Hotkeys, or close the program "
                            "that holds them and restart Glimbrel.",
                        QSystemTrayIcon::Warning, 5000);
                });
            });

    connect(&_first_window, &FirstWindowWatch::first_window_shown, this, [this] {
        // exchange empties the list before the loop starts, and seen() is already true when the
        // signal comes, so the events are sent in their old order and not held again.
        for (const auto& [name, properties] : std::exchange(_held_events, {}))
            _send_usage_event(name, properties);
    });
    // Comes after the connections above, so that what registration reports already finds its
    // handlers, which fill in the menu's shortcuts.
    _register_hotkeys();
    _hotkeys.install_filter();
    // No window has been seen at this point as a rule, so the event waits in _held_events.
    _send_usage_event("app_start");
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        _tell_tray_unavailable();
}

Glimbrel::~Glimbrel() {
    // Empty functions replace the two handlers that captured this object; a later failure would
    // otherwise call into a destroyed controller.
    settings::on_save_failure({});
    recent::on_keep_failure({});
    // Cleared only while the property still names this object, so that another controller
    // registered since is left in place.
    if (widgets::running_controller() == this)
        app->setProperty(widgets::CONTROLLER_PROPERTY, QVariant());
}

std::vector<MenuEntry> Glimbrel::_menu_entries() {
    // Makes the action for a help page. The closure keeps the bare pointer, so pass string
    // literals, which live as long as the program.
    const auto help = [this](const char* path) {
        return [this, path] { _dialogs.open_help_page(path); };
    };
    std::vector<MenuEntry> entries;
    // Modes without a tray label get no entry. The action copies the mode's value out of the row
    // and does not refer back to it.
    for (const capture::ModeRow& mode : capture::capture_modes())
        if (mode.tray_label)
            entries.push_back({mode.tray_label, [this, mode = mode.mode] { capture(mode); }});
    std::vector<MenuEntry> delayed;
    for (const int seconds : {3, 5, 10})
        delayed.push_back({QString("Capture in %1 s").arg(seconds),
                           [this, seconds] { capture(capture::CaptureMode::region, seconds); }});
    // An entry with a submenu has an empty action and lists its children last; an empty entry
    // divides two groups. Texts that also occur in HOTKEY_LABELS must be changed in both places.
    std::vector<MenuEntry> rest = {
        {"Delayed capture", {}, true, delayed},
        {},
        {"Open image...", [this] { _editor_launcher.open_image(); }},
        {"Open from clipboard", [this] { open_from_clipboard(); }},
        {"Open latest image", [this] { open_latest_image(); }},
        {},
        {"Upload...", [this] { _editor_launcher.upload_image(); }},
        {"Latest uploads window", [this] { _dialogs.show_latest_uploads(); }},
        {"Recent captures...", [this] { _editor_launcher.show_recent_captures(); }},
        {"Reopen last closed", [this] { _editor_launcher.reopen_last_closed(); }},
        {},
        // Enabled when the settings dialog lands.
        {"Settings...", [this] { _dialogs.open_settings(); }},
        {"Help",
         {},
         true,
         {
             {"How to take screenshots?", help("/help/how-to-take-screenshots")},
             {"Settings overview", help("/help/settings-overview")},
             {"Keyboard shortcuts", [this] { _dialogs.open_shortcuts(); }},
             {"Watch 60-second tutorial", [this] { _dialogs.show_tutorial(); }},
             {},
             {"Report a bug...", [this] { _dialogs.open_bug_report(); }},
             {"How to report a bug?", help("/help/report-a-bug")},
             {"Send feedback", [this] { _dialogs.open_feedback(); }},
             {},
             {"About Glimbrel", [this] { _dialogs.show_about(); }},
         }},
        {},
        {"Quit", [] { QCoreApplication::quit(); }},
    };
    entries.insert(entries.end(), rest.begin(), rest.end());
    return entries;
}

void Glimbrel::capture(capture::CaptureMode mode, int delay_s) {
    // The outcome is looked up from the mode and travels in the request, so callers choose only
    // mode and delay; _hand_over later reads it to decide where the picture goes.
    _capture.start({mode, capture::mode_row(mode).outcome, {}, delay_s, {}});
}

void Glimbrel::_hand_over(const QImage& image, const capture::CaptureRequest& request,
                          const QString& window_title) {
    support::mark_event("captures");
    // Emitted before the picture is passed on, so listeners hear of a capture whatever its
    // outcome.
    emit capture_completed(image);
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // outcome that is not handled here.
    switch (request.outcome) {
    case capture::Outcome::editor:
    case capture::Outcome::editor_upload:
        // Both editor outcomes take the same path and differ only in the upload flag. The settings
        // are those carried by the request, not a fresh load.
        _editor_launcher.open_editor(image, request.outcome == capture::Outcome::editor_upload,
                                     request.settings, window_title);
        break;
    case capture::Outcome::text:
        _text_scan->read_text(image, editor::ocr_language());
        break;
    case capture::Outcome::pin:
        _pins.pin_capture(image, request.area, window_title);
        break;
    }
    // Region modes were already counted when their selector appeared; without this test they would
    // count twice.
    if (!capture::selects_region(request.mode))
        _send_usage_event("capture", {{"capture_type", capture_type(request.mode)}});
}

void Glimbrel::_register_hotkeys() {
    _hotkeys.register_hotkeys();
}

void Glimbrel::_unregister_hotkeys() {
    _hotkeys.unregister_hotkeys();
}

void Glimbrel::reregister_hotkeys() {
    // The old combinations are released first, so that one which stays the same is not still held
    // when it is registered again.
    _unregister_hotkeys();
    _register_hotkeys();
}

// An empty map means that the desktop does not assign the keys. Otherwise each hotkey has an entry
// under its settings key, with an empty value where none is in force.
QVariantMap Glimbrel::desktop_assigned_hotkeys() {
    QVariantMap assigned;
    if (!_hotkeys.desktop_assigns())
        return assigned;
    const QHash<int, QString> in_force = _hotkeys.in_force();
    for (const auto& hotkey : hotkeys::HOTKEYS)
        assigned.insert(hotkey.settings_key, in_force.value(hotkey.id));
    return assigned;
}

void Glimbrel::_on_hotkey(int id) {
    support::mark_event("hotkey_triggers");
    struct Action {
        int id;
        // A plain function pointer, which lets the table be constexpr; the lambdas can therefore
        // capture nothing and get the controller as an argument.
        void (*run)(Glimbrel&);
    };
    static constexpr Action ACTIONS[] = {
        {hotkeys::HOTKEY_OPEN_CLIPBOARD, [](Glimbrel& g) { g.open_from_clipboard(); }},
        {hotkeys::HOTKEY_OPEN_LATEST, [](Glimbrel& g) { g.open_latest_image(); }},
    };
    for (const Action& action : ACTIONS)
        if (action.id == id)
            action.run(*this);
    // Capture modes are found through their own table, so a new row with a hotkey id works without
    // a change here. An id found in neither table does nothing beyond the event mark.
    for (const capture::ModeRow& mode : capture::capture_modes())
        if (mode.hotkey_id == id)
            capture(mode.mode);
}

QString Glimbrel::open_from_clipboard() {
    return _editor_launcher.open_from_clipboard();
}

void Glimbrel::open_latest_image() {
    _editor_launcher.open_latest_image();
}

QString Glimbrel::open_image_path(const QString& path) {
    return _editor_launcher.open_image_path(path);
}

QString Glimbrel::upload_image_path(const QString& path) {
    return _editor_launcher.upload_image_path(path);
}

void Glimbrel::remind_running() {
    // Empty when no combination is in force for the region capture; the text then points to the
    // tray menu instead of naming a key.
    const QString region = _hotkeys_in_force.value(hotkeys::HOTKEY_REGION);
    _tray_menu->show_balloon("Glimbrel",
                             region.isEmpty()
                                 ? "Glimbrel is already running — its tray menu captures"
                                 : "Glimbrel is already running — press " + region + " to capture",
                             QSystemTrayIcon::Information, 5000);
}

void Glimbrel::open_settings() {
    _dialogs.open_settings();
}

void Glimbrel::_open_editor(const QImage& image) {
    _editor_launcher.open_editor(image, false, settings::load_settings());
}

void Glimbrel::_init_telemetry() {
    try {
        telemetry = std::make_unique<support::Telemetry>(_settings);
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("Telemetry init failed: {}", log::describe(e));
        // A null pointer is the "off" state that _send_usage_event tests for, so a failure here
        // just means that nothing is sent.
        telemetry.reset();
    }
}

void Glimbrel::_start_update_check() {
    try {
        _updater = std::make_unique<update::StartupUpdateCheck>(_settings);
        // Connected before start(), so that a balloon due during the start is not lost.
        connect(_updater.get(), &update::StartupUpdateCheck::balloon_due, this,
                [this](const QString& title, const QString& text) {
                    // It would cover the welcome card on a small screen.
                    if (_splash) {
                        // There is one slot: a later message replaces an earlier one, and
                        // _after_splash shows what is left.
                        _held_update = {title, text};
                        return;
                    }
                    _tray_menu->show_balloon(title, text, QSystemTrayIcon::Information,
                                             update::StartupUpdateCheck::BALLOON_MSECS);
                });
        // A check that reports it did not start is not kept.
        if (!_updater->start())
            _updater.reset();
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("Update checker init failed: {}", log::describe(e));
        _updater.reset();
    }
}

void Glimbrel::_send_usage_event(const char* name, const settings::Record& properties) {
    // Tested before telemetry, so events are held even when there is none; on replay they are then
    // dropped. The properties are copied because the caller's record may be temporary.
    if (!_first_window.seen()) {
        _held_events.emplace_back(name, properties);
        return;
    }
    if (telemetry)
        telemetry->track(name, properties);
}

void Glimbrel::set_usage_statistics(bool on) {
    // Changes only the record in memory; nothing is written to disk here.
    _settings["telemetry_enabled"] = on;
}

void Glimbrel::watch_splash(onboarding::WelcomeSplash* splash) {
    // From here until finished_signal, update balloons are held back instead of shown.
    _splash = splash;
    connect(splash, &onboarding::WelcomeSplash::finished_signal, this, &Glimbrel::_after_splash);
}

void Glimbrel::_after_splash() {
    // Reset first, so that an update message arriving from now on is shown directly and no longer
    // put in the slot.
    _splash = nullptr;
    const QString region = _hotkeys_in_force.value(hotkeys::HOTKEY_REGION);
    _tray_menu->show_balloon("Glimbrel",
                             region.isEmpty() ? "Glimbrel is in your tray — its tray menu captures."
                                              : "Glimbrel is in your tray — press " + region +
                                                    " to capture an area.",
                             QSystemTrayIcon::Information, IN_TRAY_MSECS);
    // exchange empties the slot, so the message shows once. It waits out the balloon above, which
    // is given 6000 ms, because a second balloon sent at once could push the first away.
    if (const auto held = std::exchange(_held_update, std::nullopt))
        QTimer::singleShot(IN_TRAY_MSECS, this, [this, held] {
            _tray_menu->show_balloon(held->first, held->second, QSystemTrayIcon::Information,
                                     update::StartupUpdateCheck::BALLOON_MSECS);
        });
}

void Glimbrel::_tell_tray_unavailable() {
    // Decides between two texts: the default hotkeys when they can work, else instructions for
    // setting up shortcuts in the desktop itself.
    const bool hotkeys = _hotkeys.available();
    auto* box = new QMessageBox(
        QMessageBox::Information, "Glimbrel",
        "Glimbrel is running, but this desktop has no system tray, so its icon and menu "
        "cannot be shown.\n\n" +
            (hotkeys ? QStringLiteral(
                           "The hotkeys work all the same (by default Ctrl+Alt+5 captures an "
                           "area, Ctrl+Alt+6 the full screen, Ctrl+Alt+7 an area to upload, "
                           "Ctrl+Alt+1 opens the clipboard's image and Ctrl+Alt+0 the latest "
                           "saved image).")
                     : capture::desktop_shortcut_instructions()) +
            "\n\nOn GNOME, the AppIndicator extension gives the desktop a tray; start Glimbrel "
            "again after enabling it.");
    // The box is shown without blocking and outlives this method, so it deletes itself when
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The button belongs to the shortcut instructions, which are in the text only when hotkeys are
    // not available.
    if (!hotkeys)
        capture::add_copy_command_button(box);
    box->addButton(QMessageBox::Ok);
    auto* quit = box->addButton("Quit Glimbrel", QMessageBox::RejectRole);
    // Queued, so that the click is handled to its end before the application is told to quit.
    connect(quit, &QPushButton::clicked, app, &QCoreApplication::quit, Qt::QueuedConnection);
    box->setWindowIcon(app->windowIcon());
    box->show();
}

// The failure reports come on the thread that failed; the balloon goes up on the GUI thread.
void Glimbrel::_warn_from_any_thread(const QString& title, const QString& text) {
    // Queued even when the caller is on the GUI thread, so the code that reports a failure
    // finishes first. The lambda owns copies of both strings, as the caller has moved on by the
    // time it runs.
    QMetaObject::invokeMethod(
        this,
        [this, title, text] {
            _tray_menu->show_balloon(title, text, QSystemTrayIcon::Warning, 8000);
        },
        Qt::QueuedConnection);
}

void Glimbrel::_tell_capture_failed(const QString& reason) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        _tray_menu->show_balloon("Glimbrel — Capture failed", reason, QSystemTrayIcon::Warning,
                                 8000);
        return;
    }
    // Without a tray a balloon shows nowhere.
    auto* box = new QMessageBox(QMessageBox::Warning, "Glimbrel — Capture failed", reason);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowIcon(app->windowIcon());
    box->show();
}

void Glimbrel::cleanup() {
    // The filter goes first, so that no key press is passed on while the combinations are being
    // released.
    _hotkeys.uninstall_filter();
    _unregister_hotkeys();
    _release_tooltips();
}

void Glimbrel::_release_tooltips() {
    // An error here is only logged, so that the rest of the shutdown goes on.
    try {
        editor::cleanup_tooltips();
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("cleanup_tooltips failed: {}", log::describe(e));
    }
}

} // namespace glimbrel::app
