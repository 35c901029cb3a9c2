/*
 * Hands Qt's X11 connection to plain platform code and lends raw pixel buffers to QImage.
 */
#include "platform/qt_glue.h"

#include <QGuiApplication>

namespace glimbrel::platform {

void* native_display() {
#if defined(Q_OS_LINUX)
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return x11->connection();
#endif
    return nullptr;
}

QImage to_qimage(RawImage raw) {
    if (!raw.pixels || raw.width <= 0 || raw.height <= 0)
        return {};
    // QImage's cleanup hook carries one plain pointer, so the shared owner sits on the heap until
    // the image data is released.
    auto* keeper = new std::shared_ptr<void>(std::move(raw.owner));
    QImage image(
        raw.pixels, raw.width, raw.height, raw.stride, QImage::Format_RGB32,
        [](void* p) { delete static_cast<std::shared_ptr<void>*>(p); }, keeper);
    image.setDevicePixelRatio(1.0);
    return image;
}

} // namespace glimbrel::platform
