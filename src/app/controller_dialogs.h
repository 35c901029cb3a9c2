// What the tray's Settings and Help entries open: the single instances of the non-modal
// dialogs, the about box and the help pages on the service. The dialogs come with their own
// modules; until one lands, its entry opens the help page that covers it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace glimbrel::app {

class ControllerDialogs : public QObject {
    Q_OBJECT

  public:
    explicit ControllerDialogs(QObject* parent = nullptr);

    // `path` on the service base URL, in the default web browser.
    void open_help_page(const QString& path);
    void show_about();
    void open_settings();
    // The settings dialog at `initial_page`, its About page connected to the update flow and
    // the tutorial; the tray and every editor window open it through here.
    QWidget* make_settings_dialog(QWidget* parent, int initial_page);
    void show_latest_uploads();
    void open_shortcuts();
    void show_tutorial();
    void open_bug_report();
    void open_feedback();

  private:
    QPointer<QWidget> _settings_dlg;
    QPointer<QWidget> _shortcuts_dlg;
    QPointer<QWidget> _feedback_dlg;
    QPointer<QWidget> _bug_report_dlg;
};

} // namespace glimbrel::app
