// A custom HTTP upload API: one multipart POST. The built-in cloud entry goes through the
// service client first and comes here only when the service gave no answer at all.

#include "upload/upload_backends.h"

#include "upload/backend_frame.h"
#include "upload/upload_naming.h"

#include "account/auth_client.h"
#include "core/settings.h"
#include "net/json_body.h"
#include "net/transfer.h"

#include <chrono>

namespace glimbrel::upload {
namespace {

constexpr std::chrono::seconds TIMEOUT{30};

bool is_builtin(const ServerEntry& config) {
    return text_or(config, "id", "") == settings::BUILTIN_SERVER_ID;
}

net::Headers headers_of(const ServerEntry& config) {
    net::Headers headers;
    const auto found = config.find("headers");
    if (found == config.end() || !found->is_object())
        return headers;
    for (const auto& [name, value] : found->items())
        headers.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
    return headers;
}

// The value under `key` as text (JSON text when it is not a string); nothing when it is
// missing or null.
template <typename Json>
std::optional<std::string> optional_text(const Json& record, const std::string& key) {
    const auto value = record.find(key);
    if (value == record.end() || value->is_null())
        return std::nullopt;
    return value->is_string() ? value->template get<std::string>() : value->dump();
}

// The link under `key` of a JSON answer's top-level object; empty when the answer is not
// JSON, not an object or lacks the key.
std::string link_from_answer(const net::Result& result, const std::string& key) {
    if (!net::is_json_answer(result))
        return {};
    const auto body = net::parse_json(result);
    if (!body || !body->is_object())
        return {};
    return optional_text(*body, key).value_or("");
}

std::string status_text(const net::Result& result, const std::string& url) {
    std::string text = "HTTP " + std::to_string(result.status);
    if (!result.reason.empty())
        text += " " + result.reason;
    return text + " for url: " + url;
}

nlohmann::json quota_of(const nlohmann::ordered_json& record) {
    const auto quota = record.find("quota");
    return quota != record.end() && quota->is_object() ? nlohmann::json(*quota)
                                                       : nlohmann::json::object();
}

// The built-in entry through the service client. Nothing when the service gave no usable
// answer at all (no connection, a time-out, an unreadable answer): the caller then posts
// the file itself.
std::optional<UploadResult> upload_to_cloud(const std::string& image_data, const std::string& ext,
                                            const std::optional<std::string>& install_id) {
    try {
        const auto answer =
            account::upload_to_glimbrel_cloud(image_data, ext, install_id.value_or(""));
        const auto record = answer.is_object() ? answer : nlohmann::ordered_json::object();
        UploadResult result = upload_succeeded(optional_text(record, "url").value_or(""));
        result.quota = quota_of(record);
        result.cta = optional_text(record, "cta");
        result.tier = optional_text(record, "tier");
        return result;
    } catch (const account::HttpError& e) {
        if (!e.body || !e.body->is_object())
            return std::nullopt;
        const auto error = optional_text(*e.body, "error");
        UploadResult result = upload_failed(error && !error->empty() ? *error : e.what());
        result.quota = quota_of(*e.body);
        result.cta = optional_text(*e.body, "cta");
        return result;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

UploadResult post_file(const ServerEntry& config, const std::string& image_data,
                       const std::string& ext, const std::optional<std::string>& install_id) {
    const std::string file_name = make_file_name(ext);
    net::Request request;
    request.method = "POST";
    request.url = required_text(config, "upload_url");
    request.headers = headers_of(config);
    if (is_builtin(config) && install_id)
        request.headers.emplace_back("X-Install-ID", *install_id);
    request.form = {{.name = text_or(config, "field_name", "file"),
                     .data = image_data,
                     .file_name = file_name,
                     .content_type = image_content_type(ext)}};
    request.set_timeout(TIMEOUT);

    const net::Result result = net::perform(request);
    if (result.failure)
        throw UploadFailure(net::user_message(*result.failure, request.url));
    if (result.status >= 400)
        throw UploadFailure(status_text(result, request.url));
    const std::string url_key = text_or(config, "response_url_key", "");
    return upload_succeeded(url_key.empty() ? prefixed_link(config, file_name)
                                            : link_from_answer(result, url_key));
}

} // namespace

UploadResult upload_http(const ServerEntry& config, const std::string& image_data,
                         const std::string& ext, const std::optional<std::string>& install_id) {
    return timed_upload([&] {
        if (is_builtin(config))
            if (auto result = upload_to_cloud(image_data, ext, install_id))
                return *result;
        return post_file(config, image_data, ext, install_id);
    });
}

} // namespace glimbrel::upload
