// S3-compatible object storage: one PutObject, path-style, signed with AWS signature
// version 4 by the network client.

#include "upload/upload_backends.h"

#include "upload/backend_frame.h"
#include "upload/upload_naming.h"

#include "core/ascii_text.h"
#include "core/url_encoding.h"
#include "net/transfer.h"
#include "net/url_text.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <thread>

namespace glimbrel::upload {
namespace {

// Retries of a failed request after the first attempt, with their pauses.
constexpr int RETRIES = 2;
constexpr std::chrono::milliseconds FIRST_PAUSE{200};

std::string sha256_hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr))
        throw UploadFailure("Cannot compute the SHA-256 digest of the image");
    static constexpr char HEX[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += HEX[digest[i] >> 4];
        hex += HEX[digest[i] & 0xF];
    }
    return hex;
}

std::string trim_slashes(const std::string& text) {
    const auto begin = text.find_first_not_of('/');
    return begin == std::string::npos ? std::string()
                                      : std::string(without_trailing_slashes(text.substr(begin)));
}

// An http or https address of a host with an optional path: no query, fragment, user name
// or white space. Checked by hand, at any length.
bool is_endpoint(std::string_view url) {
    const std::size_t host = core::starts_with_nocase(url, "https://")  ? 8
                             : core::starts_with_nocase(url, "http://") ? 7
                                                                        : 0;
    if (host == 0 || url.find_first_of("?# \t\r\n\v\f", host) != std::string_view::npos)
        return false;
    const std::string_view authority = url.substr(host, url.find('/', host) - host);
    return !authority.empty() && authority.find('@') == std::string_view::npos;
}

bool is_region(std::string_view region) {
    return !region.empty() && std::all_of(region.begin(), region.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
    });
}

// The endpoint without trailing slashes (scheme, host and an optional path); an empty one
// means the AWS endpoint of the region.
std::string endpoint_of(const std::string& endpoint_url, const std::string& region) {
    if (endpoint_url.empty())
        return "https://s3." + region + ".amazonaws.com";
    if (!is_endpoint(endpoint_url))
        throw UploadFailure("Invalid endpoint_url: " + net::redact_url(endpoint_url) +
                            " (an endpoint holds no query, fragment, user name or spaces)");
    return std::string(without_trailing_slashes(endpoint_url));
}

bool worth_retrying(const net::Result& result) {
    if (result.failure)
        return result.failure->kind == net::FailureKind::connection ||
               result.failure->kind == net::FailureKind::timeout;
    return result.status == 429 || result.status == 500 || result.status == 502 ||
           result.status == 503 || result.status == 504;
}

// The text of the first <name> element of an error document; nothing when there is none.
// Searched, not matched with a regular expression: a hostile body of megabytes without a
// "<" would make a backtracking matcher recurse that deep.
std::optional<std::string> xml_element(const std::string& body, const std::string& name) {
    const std::string open = "<" + name + ">";
    const auto begin = body.find(open);
    if (begin == std::string::npos)
        return std::nullopt;
    const auto start = begin + open.size();
    const auto end = body.find("</" + name + ">", start);
    if (end == std::string::npos)
        return std::nullopt;
    return net::excerpt(std::string_view(body).substr(start, end - start), 200);
}

// "S3 answered 403 SignatureDoesNotMatch: The request signature ..." from the error
// document, or the status line when there is none.
std::string error_text(const net::Result& result, const std::string& url) {
    if (result.failure)
        return net::user_message(*result.failure, url);
    std::string text = "S3 answered " + std::to_string(result.status);
    if (const auto code = xml_element(result.body, "Code"))
        text += " " + *code;
    else if (!result.reason.empty())
        text += " " + net::excerpt(result.reason, 60);
    if (const auto message = xml_element(result.body, "Message"))
        text += ": " + *message;
    return text;
}

} // namespace

UploadResult upload_s3(const ServerEntry& config, const std::string& image_data,
                       const std::string& ext) {
    return timed_upload([&] {
        const std::string file_name = make_file_name(ext);
        const std::string region = text_or(config, "region", "auto");
        if (!is_region(region))
            throw UploadFailure("Invalid region: " + region);
        const std::string bucket = required_text(config, "bucket");
        const std::string key_id = required_text(config, "s3_key_id");
        const std::string secret = required_text(config, "s3_key_secret");
        const std::string endpoint = endpoint_of(text_or(config, "endpoint_url", ""), region);
        const std::string prefix = trim_slashes(text_or(config, "prefix", ""));
        const std::string key = prefix.empty() ? file_name : prefix + "/" + file_name;

        net::Request request;
        request.method = "PUT";
        request.url =
            endpoint + "/" + core::percent_encode(bucket) + "/" + core::percent_encode(key, "/");
        request.upload = image_data;
        // The signer covers this header but does not add it for uploads.
        request.headers = {{"Content-Type", image_content_type(ext)},
                           {"x-amz-content-sha256", sha256_hex(image_data)}};
        request.aws_sigv4 = "aws:amz:" + region + ":s3";
        request.username = key_id;
        request.password = secret;

        request.total_timeout = net::upload_deadline(image_data.size(), request.data_timeout);
        net::Result result = net::perform(request);
        auto pause = FIRST_PAUSE;
        for (int retry = 0; retry < RETRIES && worth_retrying(result); ++retry, pause *= 2) {
            std::this_thread::sleep_for(pause);
            result = net::perform(request);
        }
        if (result.failure || result.status >= 300)
            throw UploadFailure(error_text(result, request.url));
        return upload_succeeded(prefixed_link(config, file_name));
    });
}

} // namespace glimbrel::upload
