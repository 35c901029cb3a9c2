/*
 * Each public reading hands `_start` two functions: one for the worker, and one that turns its
 * result into a signal. `_start` sets up the control, the dialog and the poll timer together, and
 * `_finish` drops them together; a non-null `_control` is what marks a reading as running.
 * Cancelling only raises a flag in the control that both threads share, so the object stays busy
 * until the worker has returned, and the result is then dropped in favour of `cancelled`.
 */
#include "editor/picture_scan.h"

#include "core/worker_thread.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QTimer>

namespace glimbrel::editor {
namespace {

// A reading that ends sooner shows no progress at all.
constexpr int PROGRESS_AFTER_MS = 400;

} // namespace

PictureScan::PictureScan(QObject* owner, QWidget* window) : QObject(owner), _window(window) {}

PictureScan::~PictureScan() {
    // The worker has its own reference to the control, so the flag outlives this object; a result
    // posted later finds `self` null and is dropped.
    cancel();
}

void PictureScan::cancel() {
    if (_control)
        _control->cancel = true;
}

template <class Work, class Deliver>
bool PictureScan::_start(const QString& label, Work work, Deliver deliver) {
    if (busy())
        return false;
    _control = std::make_shared<textscan::OcrControl>();
    _progress = new QProgressDialog(label, QStringLiteral("Cancel"), 0, 100, _window);
    _progress->setWindowTitle(QStringLiteral("Reading the picture"));
    _progress->setMinimumDuration(PROGRESS_AFTER_MS);
    _progress->setAutoClose(false);
    _progress->setAutoReset(false);
    _progress->setValue(0);
    connect(_progress, &QProgressDialog::canceled, this, &PictureScan::cancel);
    _poll = new QTimer(this);
    connect(_poll, &QTimer::timeout, this, [this] {
        // The cap keeps the bar below its maximum until the result is delivered: a percentage of
        // 100 still shows as 99.
        if (_progress && _control)
            _progress->setValue(std::min(99, _control->percent.load()));
    });
    _poll->start(50);
    QPointer<PictureScan> self(this);
    const bool started = start_worker("picture-scan", [self, control = _control, work, deliver] {
        auto result = work(*control);
        // Posted to the application object because the scan may be gone by then; `self` is looked
        // at only on the GUI thread.
        QMetaObject::invokeMethod(qApp, [self, control, result = std::move(result), deliver] {
            if (!self || self->_control != control)
                return;
            // Comes before the signals, so `busy()` is already false and a slot may start the next
            // reading. A cancel raised after the work was done still wins over the result.
            self->_finish();
            if (control->cancel)
                emit self->cancelled();
            else
                deliver(*self, result);
        });
    });
    // This false comes with a `failed` signal, while the false for a busy scan comes silently.
    if (!started) {
        _finish();
        emit failed(QStringLiteral("Could not start reading the picture."));
    }
    return started;
}

void PictureScan::_finish() {
    _control.reset();
    delete _poll;
    _poll = nullptr;
    // A dialog with a parent dies with it, so this return also keeps the raw `_window` from being
    // used after the window is gone.
    if (!_progress)
        return;
    // The keys go back to the editor, not to whatever window the desktop picks.
    const bool shown = _progress->isVisible();
    _progress->hide();
    _progress->deleteLater();
    if (shown && _window)
        _window->activateWindow();
}

bool PictureScan::find_secrets(const QImage& image, const QString& language) {
    return _start(
        QStringLiteral("Looking for secrets..."),
        [image, language](textscan::OcrControl& control) {
            textscan::Recognition read = textscan::recognize(image, language, &control);
            // Runs on whatever words came back, even after an error; the delivery looks at the
            // error first and then ignores the secrets.
            return std::make_pair(read.error, textscan::find_secrets(read.words));
        },
        [](PictureScan& scan, const std::pair<QString, std::vector<textscan::Secret>>& result) {
            if (!result.first.isEmpty())
                emit scan.failed(result.first);
            else
                emit scan.secrets_found(result.second);
        });
}

bool PictureScan::read_text(const QImage& image, const QString& language) {
    return _start(
        QStringLiteral("Reading text..."),
        [image, language](textscan::OcrControl& control) {
            return textscan::recognize(image, language, &control);
        },
        [](PictureScan& scan, const textscan::Recognition& read) {
            // Finding no text is not an error: it goes out as `text_read` with an empty string.
            if (!read.error.isEmpty())
                emit scan.failed(read.error);
            else
                emit scan.text_read(read.text);
        });
}

bool PictureScan::read_codes(const QImage& image) {
    return _start(
        QStringLiteral("Reading codes..."),
        [image](textscan::OcrControl&) {
            // An empty reason means that codes can be read. The control is not used here, so the
            // percentage does not move and a cancel takes effect only once the result is back.
            QString unavailable = textscan::code_reading_unavailable();
            auto codes =
                unavailable.isEmpty() ? textscan::read_codes(image) : std::vector<textscan::Code>();
            return std::make_pair(unavailable, codes);
        },
        [](PictureScan& scan, const std::pair<QString, std::vector<textscan::Code>>& result) {
            if (!result.first.isEmpty())
                emit scan.failed(result.first);
            else
                emit scan.codes_read(result.second);
        });
}

} // namespace glimbrel::editor
