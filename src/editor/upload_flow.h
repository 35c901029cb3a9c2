// An editor window's uploads: the active server of the settings, the PNG made and sent on a
// worker thread, and the outcome told with toasts, the clipboard, the upload history and
// the service's sign-up nudges. The toasts of one upload are closed by the next result; while
// an upload runs past its "Uploading..." toast, a "Still uploading..." one stays until it ends.
#pragma once

#include "core/settings.h"
#include "upload/notification.h"
#include "upload/upload_result.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace glimbrel::editor {

// Seconds between two sign-up nudges after successful uploads, across windows and restarts.
inline constexpr long long CTA_INTERVAL_S = 6 * 60 * 60;

class UploadFlow : public QObject {
    Q_OBJECT

  public:
    explicit UploadFlow(QObject* parent = nullptr);
    // Takes the "Still uploading..." toast away: nothing reports the upload any more.
    ~UploadFlow() override;

    // Sends `image` to the active server of `settings` on a worker thread; false when there
    // is no active server (nothing starts then). A worker that cannot start reports a
    // failed result.
    bool start(const QImage& image, const settings::Record& settings);
    // Tells the user about `result` on the GUI thread, with the settings of this moment.
    void report(const upload::UploadResult& result);

    // "type" of the server of the last upload started.
    const QString& backend_type() const { return _backend_type; }

  signals:
    // The whole outcome of an upload started here, delivered on the GUI thread.
    void finished(const glimbrel::upload::UploadResult& result);

  private:
    void _show_uploading();
    void _show_still_uploading();
    // Before the result is handed on, so that the sign goes even when no one reports it.
    void _upload_ended();
    void _show_sign_up_nudge(const std::string& cta, settings::Record& record);
    void _show_limit_nudge(const upload::UploadResult& result);

    QList<QPointer<upload::ToastNotification>> _toasts;
    QString _backend_type;
    int _running = 0; // uploads started and not ended yet
    QPointer<upload::ToastNotification> _still_uploading;
};

} // namespace glimbrel::editor
