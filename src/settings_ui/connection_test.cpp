/*
 * Uploads a tiny generated picture on a worker and passes the result on as a signal. Each run gets
 * a number, which deliver() uses to tell the current run's answer from an outdated one.
 */
#include "settings_ui/connection_test.h"

#include "core/worker_thread.h"
#include "net/idle_pool.h"
#include "upload/upload_backends.h"

#include <QBuffer>
#include <QImage>

namespace glimbrel::settings_ui {

std::string test_image_png() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

bool ConnectionTest::start(const upload::ServerEntry& config) {
    const unsigned run = ++run_;
    const bool started = start_worker_for(
        this, "connection test",
        [config, image = test_image_png()] {
            const net::FreshLogins fresh;
            return upload::upload(config, image, "png");
        },
        [run](ConnectionTest& self, const upload::UploadResult& result) {
            self.deliver(run, result);
        });
    running_ = started;
    return started;
}

void ConnectionTest::cancel() {
    // Moving the number on makes a pending result miss the check in deliver(); nothing here stops
    // the upload itself.
    ++run_;
    running_ = false;
}

void ConnectionTest::deliver(unsigned run, const upload::UploadResult& result) {
    if (run != run_ || !running_)
        return;
    // Cleared before the signal, so a slot that starts the next test does not have its flag reset
    // afterwards.
    running_ = false;
    emit finished(result);
}

} // namespace glimbrel::settings_ui
