/*
 * Lets a support request be built only once the configured service base has passed a check of its
 * scheme and host. support_request runs that check on api_base() at each call and gives nothing
 * when it fails.
 */
#include "support/service_endpoint.h"

#include "account/service_call.h"
#include "core/build_info.h"

#include <QRegularExpression>
#include <QUrl>

namespace glimbrel::support {

bool is_trusted_service_base(const std::string& base) {
    const QUrl url(QString::fromStdString(base), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    if (url.scheme() == "https")
        return true;
    const QString host = url.host();
    const bool loopback = host == "localhost" || host == "::1" ||
                          QRegularExpression(R"(^127\.\d+\.\d+\.\d+$)").match(host).hasMatch();
    return url.scheme() == "http" && loopback;
}

std::optional<net::Request> support_request(const std::string& method, const std::string& path,
                                            std::chrono::seconds timeout) {
    if (!is_trusted_service_base(api_base()))
        return std::nullopt;
    return account::service_request(method, path, timeout);
}

} // namespace glimbrel::support
