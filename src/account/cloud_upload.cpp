// Upload to the built-in cloud.
#include "account/auth_client.h"
#include "account/service_call.h"

#include "core/build_info.h"
#include "net/json_body.h"
#include "net/transfer.h"

namespace glimbrel::account {

using namespace std::chrono_literals;

Record upload_to_glimbrel_cloud(const std::string& image_bytes, const std::string& ext,
                                const std::string& install_id, const std::string& title) {
    auto request = service_request("POST", "/files/upload", 60s);
    // The upload key is a secret: never logged. A build without one sends no key.
    if (const auto token = load_token())
        add_bearer(request, *token);
    else if (*upload_key())
        request.headers.emplace_back("X-Upload-Key", upload_key());
    if (!install_id.empty())
        request.headers.emplace_back("X-Install-ID", install_id);

    const std::string content_type = ext == "jpg" ? "image/jpeg" : "image/" + ext;
    request.form.push_back({"file", image_bytes, "glimbrel." + ext, content_type});
    if (!title.empty())
        request.form.push_back({"title", title, "", ""});
    if (!install_id.empty())
        request.form.push_back({"install_id", install_id, "", ""});

    auto result = net::perform(request);
    if (result.failure) {
        const std::string message = result.failure->message;
        throw HttpError(message, std::move(result), std::nullopt);
    }
    const auto body = net::parse_json(result);
    if (result.status >= 400) {
        const std::string status_text = "HTTP " + std::to_string(result.status);
        Record record = body && body->is_object()
                            ? *body
                            : Record{{"error", result.body.empty() ? status_text : result.body}};
        std::string message = status_text;
        if (record.contains("error") && record["error"].is_string() &&
            !record["error"].get<std::string>().empty())
            message = record["error"].get<std::string>();
        throw HttpError(message, std::move(result), std::move(record));
    }
    if (!body)
        throw HttpError("Unreadable answer from the upload service (HTTP " +
                            std::to_string(result.status) + ")",
                        std::move(result), std::nullopt);
    return *body;
}

} // namespace glimbrel::account
