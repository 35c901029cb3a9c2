/*
 * Runs the update check in the background and turns its report into signals on the GUI thread.
 * start gives UpdateChecker a callback that queues _on_report, which emits update_available at
 * once and balloon_due after a delay. The settings are read in the constructor alone, so later
 * changes do not reach an existing object.
 */
#include "update/startup_update_check.h"

#include "core/logging.h"
#include "update/update_checker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace glimbrel::update {
namespace {

constexpr int CHANGELOG_PREVIEW = 120;

QString qstring(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

StartupUpdateCheck::StartupUpdateCheck(const settings::Record& settings,
                                       std::string current_version, QObject* parent)
    : QObject(parent), _current_version(std::move(current_version)) {
    const auto enabled = settings.find("check_updates");
    // Only a boolean false switches the check off; a value of another type, such as the text
    // "false", counts as on.
    _enabled = enabled == settings.end() || !enabled->is_boolean() || enabled->get<bool>();
    const auto dismissed = settings.find("last_update_dismissed");
    if (dismissed != settings.end() && dismissed->is_string())
        _dismissed = qstring(dismissed->get<std::string>());
}

bool StartupUpdateCheck::start() {
    if (!_enabled)
        return false;
    try {
        // Becomes null when this object is destroyed, so a report that arrives later is dropped.
        const QPointer<StartupUpdateCheck> self(this);
        const UpdateChecker checker(_current_version, [self](const Release& release) {
            // The checker's thread: only the hand-over to the GUI thread happens here.
            QMetaObject::invokeMethod(
                qApp,
                [self, release] {
                    if (self)
                        self->_on_report(release);
                },
                Qt::QueuedConnection);
        });
        // The worker holds its own copies of the version and the callback, so the local checker
        // may go out of scope while the fetch runs.
        if (checker.check())
            return true;
        log::get("glimbrel")->debug("Update checker init failed: no thread");
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("Update checker init failed: {}", log::describe(e));
    }
    return false;
}

void StartupUpdateCheck::_on_report(const Release& release) {
    const QString version = qstring(release.version);
    const QString changelog = qstring(release.changelog);
    // Emitted before the test for a dismissed version, so listeners hear of that one too; only the
    // balloon is held back.
    emit update_available(version, qstring(release.download_url), changelog,
                          qstring(release.sha256));
    try {
        if (version == _dismissed)
            return;
        // With this object as context, the timer's call is dropped if the object dies during the
        // delay.
        QTimer::singleShot(BALLOON_DELAY_MS, this, [this, version, changelog] {
            QString text = "A new version is ready to download.";
            if (!changelog.isEmpty())
                text += "\n" + changelog.left(CHANGELOG_PREVIEW);
            emit balloon_due("Glimbrel " + version + " Available", text);
        });
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("Failed to show update notification: {}", log::describe(e));
    }
}

} // namespace glimbrel::update
