// A custom HTTP upload API: one multipart POST. The built-in cloud entry goes through the
// service client first and comes here only when the service gave no answer at all.

#include "upload/upload_backends.h"

#include "upload/backend_frame.h"
#include "upload/upload_naming.h"

#include "net/json_body.h"
#include "net/transfer.h"

#include <chrono>

namespace glimbrel::upload {
namespace {

constexpr std::chrono::seconds TIMEOUT{30};

net::Headers headers_of(const ServerEntry& config) {
    net::Headers headers;
    const auto found = config.find("headers");
    if (found == config.end() || !found->is_object())
        return headers;
    for (const auto& [name, value] : found->items())
        headers.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
    return headers;
}

// The link under `key` of a JSON answer's top-level object; empty when the answer is not
// JSON, not an object or lacks the key.
std::string link_from_answer(const net::Result& result, const std::string& key) {
    if (!net::is_json_answer(result))
        return {};
    const auto body = net::parse_json(result);
    if (!body || !body->is_object())
        return {};
    const auto value = body->find(key);
    if (value == body->end() || value->is_null())
        return {};
    return value->is_string() ? value->get<std::string>() : value->dump();
}

std::string status_text(const net::Result& result, const std::string& url) {
    std::string text = "HTTP " + std::to_string(result.status);
    if (!result.reason.empty())
        text += " " + result.reason;
    return text + " for url: " + url;
}

UploadResult post_file(const ServerEntry& config, const std::string& image_data,
                       const std::string& ext, const std::optional<std::string>& install_id) {
    const std::string file_name = make_file_name(ext);
    net::Request request;
    request.method = "POST";
    request.url = required_text(config, "upload_url");
    request.headers = headers_of(config);
    if (text_or(config, "id", "") == "glimbrel" && install_id)
        request.headers.emplace_back("X-Install-ID", *install_id);
    request.form = {{.name = text_or(config, "field_name", "file"),
                     .data = image_data,
                     .file_name = file_name,
                     .content_type = image_content_type(ext)}};
    request.set_timeout(TIMEOUT);

    const net::Result result = net::perform(request);
    if (result.failure)
        throw UploadFailure(result.failure->message);
    if (result.status >= 400)
        throw UploadFailure(status_text(result, request.url));
    const std::string url_key = text_or(config, "response_url_key", "");
    return upload_succeeded(url_key.empty() ? prefixed_link(config, file_name)
                                            : link_from_answer(result, url_key));
}

} // namespace

UploadResult upload_http(const ServerEntry& config, const std::string& image_data,
                         const std::string& ext, const std::optional<std::string>& install_id) {
    return timed_upload([&] { return post_file(config, image_data, ext, install_id); });
}

} // namespace glimbrel::upload
