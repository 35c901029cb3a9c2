// A custom HTTP upload API: one multipart POST. The built-in cloud entry goes through the
// service client first and comes here only when the service gave no answer at all.

#include "upload/upload_backends.h"

#include "upload/backend_frame.h"
#include "upload/upload_naming.h"
#include "upload/upload_reply.h"

#include "account/auth_client.h"
#include "core/settings.h"
#include "net/transfer.h"
#include "net/url_text.h"

#include <QString>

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

// The reply's own words: the `error` or `message` of a JSON body, else a short plain body.
std::string server_message(const net::Result& result) {
    const auto body = nlohmann::json::parse(result.body, nullptr, false);
    if (body.is_object())
        for (const char* key : {"error", "message", "detail"})
            if (const auto found = body.find(key); found != body.end() && found->is_string())
                return net::excerpt(found->get<std::string>(), 160);
    if (body.is_discarded() && !result.body.empty() && result.body.size() <= 160 &&
        result.body.find('<') == std::string::npos)
        return net::excerpt(result.body, 160);
    return {};
}

std::string status_text(const net::Result& result, const std::string& url) {
    std::string text = "HTTP " + std::to_string(result.status);
    if (!result.reason.empty())
        text += " " + net::excerpt(result.reason, 60);
    // The address may carry a key in its query or a password before the host.
    text += " for url: " + net::redact_url(url);
    // A body that only repeats the status line says nothing new.
    const std::string said = server_message(result);
    if (!said.empty() && QString::fromStdString(said).compare(QString::fromStdString(result.reason),
                                                              Qt::CaseInsensitive) != 0)
        text += "; the server said: " + said;
    return text;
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
        UploadResult result = upload_succeeded(checked_link(optional_text(record, "url")));
        result.quota = quota_of(record);
        result.cta = optional_text(record, "cta");
        result.tier = optional_text(record, "tier");
        return result;
    } catch (const UploadFailure&) {
        throw; // the service answered, with nothing fit to hand on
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
    request.total_timeout = net::upload_deadline(image_data.size(), TIMEOUT);

    const net::Result result = net::perform(request);
    if (result.failure)
        throw UploadFailure(net::user_message(*result.failure, request.url));
    if (result.status >= 400)
        throw UploadFailure(status_text(result, request.url));
    const std::string url_key = text_or(config, "response_url_key", "");
    return upload_succeeded(url_key.empty() ? prefixed_link(config, file_name)
                                            : read_upload_reply(result, url_key));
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
