#include "app/glimbrel.h"

#include "core/build_info.h"
#include "core/logging.h"
#include "platform/shell.h"
#include "upload/latest_uploads_window.h"
#include "widgets/app_icon.h"

#include "glimbrel/build_config.h"

#include <QCursor>
#include <QMessageBox>
#include <QMouseEvent>
#include <QUrl>

namespace glimbrel::app {
namespace {

// The look of the tray menu and its Help submenu.
constexpr const char* MENU_STYLE =
    "QMenu { background-color: #2a2a2a; border: 1px solid #444; padding: 4px 0px; }"
    "QMenu::item { color: #ddd; font-size: 13px; padding: 6px 32px 6px 20px;"
    " background: transparent; }"
    "QMenu::item:selected { background-color: #0078d4; color: white; }"
    "QMenu::item:disabled { color: #777; }"
    "QMenu::separator { height: 1px; background: #444; margin: 4px 8px; }";

} // namespace

void Glimbrel::_build_tray() {
    tray = new QSystemTrayIcon(widgets::get_app_icon(), this);
    tray->setToolTip(QString("Glimbrel v%1 — Ctrl+Alt+5 / 6 / 7").arg(APP_VERSION));

    _tray_menu = std::make_unique<QMenu>();
    QMenu* menu = _tray_menu.get();
    menu->setStyleSheet(MENU_STYLE);
    menu->addAction("Capture area\tCtrl+Alt+5", this, &Glimbrel::capture_region);
    menu->addAction("Capture fullscreen\tCtrl+Alt+6", this, &Glimbrel::capture_fullscreen);
    menu->addAction("Capture previous area", this, &Glimbrel::_capture_previous_area);
    menu->addSeparator();
    menu->addAction("Open image...", this, &Glimbrel::open_image);
    menu->addAction("Open from clipboard\tCtrl+Alt+1", this, &Glimbrel::open_from_clipboard);
    menu->addAction("Open latest image\tCtrl+Alt+0", this, &Glimbrel::open_latest_image);
    menu->addSeparator();
    menu->addAction("Upload...", this, &Glimbrel::upload_image);
    menu->addAction("Latest uploads window", this, &Glimbrel::_show_latest_uploads);
    menu->addSeparator();
    // Enabled when the settings dialog lands, in _open_settings.
    menu->addAction("Settings...", this, &Glimbrel::_open_settings)->setEnabled(false);
    menu->addMenu(_build_help_menu());
    menu->addSeparator();
    menu->addAction("Quit", app, &QCoreApplication::quit);

    tray->setContextMenu(menu);
    menu->installEventFilter(this);
    connect(menu, &QMenu::aboutToHide, this, [this] { _menu_popped.invalidate(); });
    connect(tray, &QSystemTrayIcon::activated, this, &Glimbrel::_on_tray_activated);
    tray->show();
}

QMenu* Glimbrel::_build_help_menu() {
    auto* help = new QMenu("Help", _tray_menu.get());
    help->setStyleSheet(MENU_STYLE);
    help->addAction("How to take screenshots?", this,
                    [this] { open_help_page("/help/how-to-take-screenshots"); });
    help->addAction("Settings overview", this,
                    [this] { open_help_page("/help/settings-overview"); });
    help->addAction("Keyboard shortcuts", this, &Glimbrel::_open_shortcuts);
    help->addAction("Watch 60-second tutorial", this, &Glimbrel::_show_tutorial);
    help->addSeparator();
    help->addAction("Report a bug...", this, &Glimbrel::_open_bug_report);
    help->addAction("How to report a bug?", this, [this] { open_help_page("/help/report-a-bug"); });
    help->addAction("Send feedback", this, &Glimbrel::_open_feedback);
    help->addSeparator();
    help->addAction("About Glimbrel", this, &Glimbrel::show_about);
    return help;
}

void Glimbrel::_on_tray_activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        _tray_menu->popup(QCursor::pos());
        _menu_popped.start();
    } else if (reason == QSystemTrayIcon::DoubleClick) {
        capture_region();
    }
}

// The open menu takes every click. Where the tray icon is an ordinary window (X11), the
// second click of a double click therefore lands here instead of on the icon.
bool Glimbrel::eventFilter(QObject* watched, QEvent* event) {
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched != _tray_menu.get() || !press)
        return QObject::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton ||
        !tray->geometry().contains(mouse->globalPosition().toPoint()))
        return false;
    const bool double_click =
        _menu_popped.isValid() && _menu_popped.elapsed() <= QApplication::doubleClickInterval();
    _tray_menu->hide();
    if (double_click)
        capture_region();
    return true;
}

void Glimbrel::open_help_page(const QString& path) {
    const std::string url = api_base() + path.toStdString();
    if (!platform::open_url(url))
        log::get("glimbrel")->warn("No web browser opened {}", url);
}

void Glimbrel::show_about() {
    const QString base = QString::fromStdString(api_base());
    const QString text = QString("<h3>Glimbrel v%1</h3>"
                                 "<p>Screenshot capture and annotation tool.</p>"
                                 "<p>%2</p>"
                                 "<p><a href=\"%3\">%4</a></p>")
                             .arg(APP_VERSION, QString(build::NOTICE).toHtmlEscaped(),
                                  base.toHtmlEscaped(), QUrl(base).host().toHtmlEscaped());
    QMessageBox::about(nullptr, "About Glimbrel", text);
}

void Glimbrel::_open_settings() {
    // The settings dialog opens here through show_single_instance on _settings_dlg.
}

void Glimbrel::_show_latest_uploads() {
    upload::LatestUploadsWindow::show_window();
}

void Glimbrel::_open_shortcuts() {
    // Until the shortcuts dialog lands (show_single_instance on _shortcuts_dlg), its page.
    open_help_page("/help/keyboard-shortcuts");
}

void Glimbrel::_show_tutorial() {
    // Until the tutorial lands (shown modally), the page it would otherwise fall back to.
    open_help_page("/help/how-to-take-screenshots");
}

void Glimbrel::_open_bug_report() {
    // Until the bug-report dialog lands (show_single_instance on _bug_report_dlg, with the
    // "Failed to open bug report dialog" box when it cannot be made), its page.
    open_help_page("/help/report-a-bug");
}

void Glimbrel::_open_feedback() {
    // Until the feedback dialog lands (show_single_instance on _feedback_dlg), its page.
    open_help_page("/feedback");
}

} // namespace glimbrel::app
