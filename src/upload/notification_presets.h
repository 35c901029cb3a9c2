// The toasts of an upload: in progress, done, failed, and the service's suggestions. Each is
// shown at once and returned so the caller can close it early; it deletes itself when it
// goes away, which the returned QPointer follows.
#pragma once

#include "upload/notification.h"

#include <QPointer>
#include <QString>

namespace glimbrel::upload {

// The link itself below 50 characters; else its first 20, "..." and its last 25.
QString shorten_link(const QString& url);

QPointer<ToastNotification> show_upload_success(const QString& url, qint64 elapsed_ms = 0);
// What happened, in words; the whole explanation and the backend's error (logged as well)
// are one click away, in a box with "Show Details...".
QPointer<ToastNotification> show_upload_error(const QString& error);
// That box: `lead`, what happened and what to do, and the error as its details.
void show_failure_box(QWidget* parent, const QString& title, const QString& lead,
                      const QString& error);
QPointer<ToastNotification> show_uploading();
// A short toast that confirms what a click did ("success"), or says that it failed
// ("error").
QPointer<ToastNotification> show_confirmation(const QString& title, const QString& message,
                                              bool done = true);
// Opens `url` in the web browser when clicked. Null when the toast could not be shown.
QPointer<ToastNotification> show_cta_notification(const QString& title, const QString& subtitle,
                                                  const QString& url);

} // namespace glimbrel::upload
