// Sends one bug report on a thread of its own: gathers the diagnostics (or the opt-out
// record), posts the report to the service and says how it went through its signals, which
// reach the GUI thread queued. It touches no widget and owns itself: it is deleted once it
// has finished, so it may outlive the dialog that started it.
#pragma once

#include "support/diagnostics.h"

#include <QString>
#include <QThread>
#include <QVariantMap>

#include <atomic>

namespace glimbrel::support {

inline constexpr const char* DECLINED_MARKER = "[user declined to include diagnostics]";

struct BugReport {
    QString description; // trimmed
    QString email;       // trimmed, may be empty
    QString severity = "normal";
    bool include_diagnostics = true;
    QString kind; // "feedback" for a message of the feedback form; empty for a bug report
};

class SubmitWorker : public QThread {
    Q_OBJECT

  public:
    // `ui` is the GUI state the diagnostics describe, taken on the GUI thread.
    SubmitWorker(BugReport report, UiSnapshot ui);

    // Nothing is sent when this comes before the report leaves; a report already on its way
    // is finished and its outcome dropped.
    void abandon() { _abandoned = true; }

  signals:
    void progress(const QString& text);
    // The service's answer when it is JSON, else an empty map.
    void succeeded(const QVariantMap& response);
    void failed(const QString& message);

  protected:
    void run() override;

  private:
    void _send();

    const BugReport _report;
    const UiSnapshot _ui;
    std::atomic<bool> _abandoned = false;
};

} // namespace glimbrel::support
