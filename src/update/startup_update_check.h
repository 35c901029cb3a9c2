// The controller's update check at start-up: a newer release is announced by a tray balloon
// two seconds after the report, unless it is the version in `last_update_dismissed`. The
// controller owns one and shows the balloon it asks for.
#pragma once

#include "core/build_info.h"
#include "core/settings.h"
#include "update/release.h"

#include <QObject>
#include <QString>

#include <string>

namespace glimbrel::update {

class StartupUpdateCheck : public QObject {
    Q_OBJECT

  public:
    static constexpr int BALLOON_DELAY_MS = 2000;
    // How long the balloon (information icon) stays.
    static constexpr int BALLOON_MSECS = 8000;

    // Reads `check_updates` and `last_update_dismissed` from the record now.
    explicit StartupUpdateCheck(const settings::Record& settings,
                                std::string current_version = APP_VERSION,
                                QObject* parent = nullptr);

    // Starts the background check when `check_updates` is true (absent counts as true).
    // False when it does not run.
    bool start();

  signals:
    // On the GUI thread, for every newer release reported.
    void update_available(const QString& version, const QString& download_url,
                          const QString& changelog, const QString& sha256);
    // The balloon to show now: its title and text.
    void balloon_due(const QString& title, const QString& text);

  private:
    // A newer release, handed to the GUI thread.
    void _on_report(const Release& release);

    bool _enabled;
    QString _dismissed;
    std::string _current_version;
};

} // namespace glimbrel::update
