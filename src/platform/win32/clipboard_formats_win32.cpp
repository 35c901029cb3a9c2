#include "platform/clipboard_formats.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qwindowsmime_p.h>

#include <windows.h>

#include <cstring>

namespace glimbrel::platform {
namespace {

const QString PNG_MIME = QStringLiteral("image/png");

// image/png as the registered format "PNG". The toolkit's own converters still offer the
// bitmap formats and image/png under its MIME name.
class PngFormat : public QNativeInterface::Private::QWindowsMime {
  public:
    bool canConvertFromMime(const FORMATETC& format, const QMimeData* data) const override {
        return is_png(format) && data->hasFormat(PNG_MIME);
    }

    bool convertFromMime(const FORMATETC& format, const QMimeData* data,
                         STGMEDIUM* medium) const override {
        if (!canConvertFromMime(format, data))
            return false;
        const QByteArray bytes = data->data(PNG_MIME);
        if (bytes.isEmpty())
            return false;
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes.size()));
        if (!memory)
            return false;
        void* target = GlobalLock(memory);
        if (!target) {
            GlobalFree(memory);
            return false;
        }
        std::memcpy(target, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr;
        return true;
    }

    QList<FORMATETC> formatsForMime(const QString& mime, const QMimeData*) const override {
        if (mime != PNG_MIME)
            return {};
        return {png_format()};
    }

    bool canConvertToMime(const QString& mime, IDataObject* source) const override {
        FORMATETC format = png_format();
        return mime == PNG_MIME && source->QueryGetData(&format) == S_OK;
    }

    QVariant convertToMime(const QString& mime, IDataObject* source, QMetaType) const override {
        FORMATETC format = png_format();
        STGMEDIUM medium{};
        if (mime != PNG_MIME || source->GetData(&format, &medium) != S_OK)
            return {};
        QByteArray bytes;
        if (medium.tymed == TYMED_HGLOBAL) {
            if (const void* memory = GlobalLock(medium.hGlobal)) {
                bytes = QByteArray(static_cast<const char*>(memory),
                                   static_cast<qsizetype>(GlobalSize(medium.hGlobal)));
                GlobalUnlock(medium.hGlobal);
            }
        }
        ReleaseStgMedium(&medium);
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
    }

    QString mimeForFormat(const FORMATETC& format) const override {
        return is_png(format) ? PNG_MIME : QString();
    }

  private:
    static CLIPFORMAT clipboard_format() {
        static const auto id = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"PNG"));
        return id;
    }
    static FORMATETC png_format() {
        return {clipboard_format(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    }
    static bool is_png(const FORMATETC& format) {
        return format.cfFormat == clipboard_format() && (format.tymed & TYMED_HGLOBAL);
    }
};

} // namespace

void offer_system_clipboard_formats() {
    using QNativeInterface::Private::QWindowsApplication;
    auto* windows = qGuiApp ? qGuiApp->nativeInterface<QWindowsApplication>() : nullptr;
    if (!windows)
        return;
    // Lives as long as the process: the toolkit keeps the pointer until it ends.
    static PngFormat png;
    windows->registerMime(&png);
}

} // namespace glimbrel::platform
