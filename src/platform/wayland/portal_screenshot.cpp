#include "platform/wayland/portal_screenshot.h"

#include "platform/wayland/portal_request.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace glimbrel::platform::wayland {
namespace {

const QString SCREENSHOT_INTERFACE = QStringLiteral("org.freedesktop.portal.Screenshot");
// Without a prompt the picture takes well under a second; a prompt waits for the user.
constexpr int QUIET_TIMEOUT_MS = 10000;
constexpr int PROMPT_TIMEOUT_MS = 120000;

const char* const NO_SERVICE =
    "No screenshot service on this desktop: install xdg-desktop-portal and the portal for "
    "your desktop (xdg-desktop-portal-gnome, -kde or -wlr)";

// The portal's file, when it lies in the temporary folder and is this user's own regular
// file, is ours to delete; anything else (a folder the user chose on GNOME) stays.
void remove_if_temporary(const QString& path) {
    const QFileInfo file(path);
    const QString folder = file.absoluteDir().canonicalPath();
    const bool temporary = folder == QDir(QDir::tempPath()).canonicalPath() ||
                           folder == QDir(QStringLiteral("/tmp")).canonicalPath();
    if (temporary && file.isFile() && !file.isSymLink() && file.ownerId() == ::getuid())
        QFile::remove(path);
}

// The picture covers the union of the monitors; a picture of another size (outputs at
// different scales) is fitted onto it.
QImage fitted(QImage picture, const PixelRect& area, const std::vector<PixelRect>& monitors) {
    QRect bounds;
    for (const auto& m : monitors)
        bounds |= QRect(m.x, m.y, m.width, m.height);
    if (bounds.isEmpty())
        bounds = QRect(area.x, area.y, picture.width(), picture.height());
    if (picture.size() != bounds.size())
        picture = picture.scaled(bounds.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect wanted =
        QRect(area.x, area.y, area.width, area.height).translated(-bounds.topLeft());
    if (wanted != picture.rect())
        picture = picture.copy(wanted);
    picture.convertTo(QImage::Format_RGB32);
    return picture;
}

} // namespace

bool screenshot_portal_offered() {
    return portal_property(SCREENSHOT_INTERFACE, QStringLiteral("version")).isValid();
}

RawImage PortalScreenshot::grab(const PixelRect& area, const std::vector<PixelRect>& monitors) {
    PortalAnswer answer;
    for (;;) {
        answer = ask_portal(
            SCREENSHOT_INTERFACE, QStringLiteral("Screenshot"), {QString()},
            {{QStringLiteral("interactive"), interactive_}, {QStringLiteral("modal"), true}},
            interactive_ ? PROMPT_TIMEOUT_MS : QUIET_TIMEOUT_MS);
        if (answer.outcome != PortalAnswer::Outcome::refused || interactive_)
            break;
        std::fprintf(stderr, "Glimbrel: the desktop refused a screenshot without asking; "
                             "it asks from now on\n");
        interactive_ = true;
    }
    switch (answer.outcome) {
    case PortalAnswer::Outcome::answered:
        break;
    case PortalAnswer::Outcome::cancelled:
        throw GrabCancelled();
    case PortalAnswer::Outcome::refused:
        throw std::runtime_error("The desktop refused the screenshot.");
    case PortalAnswer::Outcome::no_service:
        throw std::runtime_error(NO_SERVICE);
    case PortalAnswer::Outcome::timed_out:
        throw std::runtime_error(
            "The desktop's screenshot service did not answer in time; check that "
            "xdg-desktop-portal and the portal for your desktop are running.");
    case PortalAnswer::Outcome::failed:
        throw std::runtime_error("The desktop's screenshot service failed: " +
                                 answer.error.toStdString());
    }

    const QUrl uri(answer.results.value(QStringLiteral("uri")).toString());
    const QString path = uri.toLocalFile();
    QImageReader reader(path);
    QImage picture = reader.read();
    if (!path.isEmpty())
        remove_if_temporary(path);
    if (picture.isNull())
        throw std::runtime_error("The desktop's screenshot could not be read (" +
                                 uri.toString().toStdString() + ": " +
                                 reader.errorString().toStdString() + ").");

    auto kept = std::make_shared<QImage>(fitted(std::move(picture), area, monitors));
    RawImage raw{kept->width(), kept->height(), int(kept->bytesPerLine()), kept->bits(), kept};
    keep_monitor_pixels(raw, area, monitors);
    return raw;
}

} // namespace glimbrel::platform::wayland
