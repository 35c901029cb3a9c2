// "Test Connection": one upload of a tiny picture with a server config, on a worker thread
// so that the window keeps painting. A result that arrives after cancel() (the window
// closed) or after the object is gone is dropped.
#pragma once

#include "upload/server_entry.h"
#include "upload/upload_result.h"

#include <QObject>

namespace glimbrel::settings_ui {

class ConnectionTest : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // False when no worker could be started.
    bool start(const upload::ServerEntry& config);
    void cancel();
    bool running() const { return running_; }

  signals:
    void finished(const glimbrel::upload::UploadResult& result);

  private:
    void deliver(unsigned run, const upload::UploadResult& result);

    unsigned run_ = 0;
    bool running_ = false;
};

// A 2 x 2 picture of pure red, as PNG bytes.
std::string test_image_png();

} // namespace glimbrel::settings_ui
