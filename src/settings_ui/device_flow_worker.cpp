/*
 * Turns one device sign-in into signals: flow_started once a code was obtained, then either
 * flow_completed or flow_failed. run() executes on the new thread while the object belongs to the
 * thread that made it, so receivers there get queued calls.
 */
#include "settings_ui/device_flow_worker.h"

#include "core/logging.h"

namespace glimbrel::settings_ui {

DeviceFlowWorker::DeviceFlowWorker() {
    // Queued signals copy their arguments, which requires the record type to be registered with
    // Qt.
    qRegisterMetaType<account::Record>();
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void DeviceFlowWorker::run() {
    using Kind = account::DeviceFlowError::Kind;
    try {
        emit flow_started(_flow.start());
        // The browser is opened by the receiver of flow_started, on the GUI thread.
        emit flow_completed(_flow.poll(std::nullopt, [this] { return _cancel.load(); }));
    } catch (const account::DeviceFlowError& e) {
        const QString text = QString::fromStdString(e.what());
        // Denial has a fixed text, a timeout prefers the error's own, and other kinds count as
        // connection errors.
        if (e.kind == Kind::denied)
            emit flow_failed("Device approval was denied. Try again.");
        else if (e.kind == Kind::timed_out)
            emit flow_failed(text.isEmpty() ? "Timed out. Try again." : text);
        else
            emit flow_failed("Connection error: " + text);
    } catch (const std::exception& e) {
        log::get("glimbrel.account")->warn("Device flow failed: {}", log::describe(e));
        emit flow_failed("Connection error: " + QString::fromStdString(e.what()));
    }
}

} // namespace glimbrel::settings_ui
