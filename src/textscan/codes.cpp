/*
 * Trims the text and parses it in strict mode, so QUrl refuses a malformed address instead of
 * repairing it.
 */
#include "textscan/codes.h"

#include <QUrl>

namespace glimbrel::textscan {

bool is_web_link(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace glimbrel::textscan
