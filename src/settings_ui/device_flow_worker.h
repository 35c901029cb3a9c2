// Runs one device-code sign-in on its own thread: asks for a code, then polls until the
// user decides in the browser, the code expires or cancel() is called. Start it without a
// parent: it deletes itself when done, so a panel that goes away only misses the result.
#pragma once

#include "account/account_cache.h"
#include "account/device_flow.h"
#include "settings_ui/record_metatype.h"

#include <QString>
#include <QThread>

#include <atomic>

namespace glimbrel::settings_ui {

class DeviceFlowWorker : public QThread {
    Q_OBJECT

  public:
    DeviceFlowWorker();

    // Ends the polling at its next attempt.
    void cancel() { _cancel = true; }

  signals:
    // The raw answer of the code request: "user_code", "verification_uri_complete", ...
    void flow_started(const account::Record& start);
    // The token answer: "access_token", "user".
    void flow_completed(const account::Record& token);
    void flow_failed(const QString& message);

  protected:
    void run() override;

  private:
    std::atomic<bool> _cancel{false};
    account::DeviceFlow _flow;
};

} // namespace glimbrel::settings_ui
