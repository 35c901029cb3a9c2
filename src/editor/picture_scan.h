// Reading the editor's picture on a worker thread: the secrets to hide, its text, its codes.
// One reading at a time per window; a long one shows its progress and can be cancelled.
// Results come back on the GUI thread as signals.
#pragma once

#include "textscan/codes.h"
#include "textscan/ocr.h"
#include "textscan/secrets.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QProgressDialog;
class QTimer;
class QWidget;

namespace glimbrel::editor {

class PictureScan : public QObject {
    Q_OBJECT

  public:
    // `window` parents the progress dialog; without one it stands alone.
    explicit PictureScan(QObject* owner, QWidget* window = nullptr);
    ~PictureScan() override;

    // Each starts a reading of a copy of `image`; false while another one runs.
    bool find_secrets(const QImage& image, const QString& language);
    bool read_text(const QImage& image, const QString& language);
    bool read_codes(const QImage& image);
    bool busy() const { return _control != nullptr; }
    void cancel();

  signals:
    void secrets_found(const std::vector<glimbrel::textscan::Secret>& secrets);
    void text_read(const QString& text);
    void codes_read(const std::vector<glimbrel::textscan::Code>& codes);
    // A reading that could not be done, with a message for the user.
    void failed(const QString& message);
    void cancelled();

  private:
    template <class Work, class Deliver>
    bool _start(const QString& label, Work work, Deliver deliver);
    void _finish();

    QWidget* _window;
    std::shared_ptr<textscan::OcrControl> _control;
    QPointer<QProgressDialog> _progress;
    QTimer* _poll = nullptr;
};

// What a reading gives the user: the text or the first code on the clipboard and a toast
// with its first line (a web link's toast opens it); a toast that says so when there was
// nothing to read.
void copy_read_text(const QString& text);
// The language of the settings' "ocr_language" (a Tesseract language name), else English.
QString ocr_language();
void copy_read_code(const std::vector<textscan::Code>& codes);

} // namespace glimbrel::editor
