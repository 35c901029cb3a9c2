// FTP and FTPS (explicit TLS on the control and the data connection) through the network
// client: one CWD to the remote folder, one MKD and CWD when that is refused, STOR, QUIT.

#include "upload/upload_backends.h"

#include "upload/backend_frame.h"
#include "upload/upload_naming.h"

#include "core/url_encoding.h"
#include "net/transfer.h"
#include "net/url_text.h"

#include <curl/curl.h>

namespace glimbrel::upload {
namespace {

bool has_control_character(const std::string& text) {
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// A host name or address as it stands in a URL; anything that would change what the URL
// points at is refused.
std::string url_host(const std::string& host) {
    if (host.empty() || has_control_character(host) ||
        host.find_first_of("/?#@ \\[]") != std::string::npos)
        throw UploadFailure("Invalid host: " + host);
    return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

// The URL path that makes the client change to `remote_dir` in one step and store
// `file_name` there. A leading "/" of an absolute folder is written as %2F, since the
// first slash after the host only separates; an empty folder means the login folder.
std::string url_path(const std::string& remote_dir, const std::string& file_name) {
    const std::string name = core::percent_encode(file_name);
    if (remote_dir.empty())
        return name;
    const std::string_view folder = without_trailing_slashes(remote_dir);
    if (folder.empty())
        return "%2F/" + name;
    if (folder.front() == '/')
        return "%2F" + core::percent_encode(folder.substr(1), "/") + "/" + name;
    return core::percent_encode(folder, "/") + "/" + name;
}

// The server's own words for a refusal: its last reply line, which the client's message
// lacks ("550 Create directory operation failed." rather than "Access denied: 550").
std::string failure_text(const net::Result& result) {
    for (auto line = result.reply_lines.rbegin(); line != result.reply_lines.rend(); ++line)
        if (!line->empty() && (line->front() == '4' || line->front() == '5'))
            return net::excerpt(*line);
    return result.failure->message;
}

} // namespace

UploadResult upload_ftp(const ServerEntry& config, const std::string& image_data,
                        const std::string& ext) {
    return timed_upload([&] {
        const std::string file_name = make_file_name(ext);
        const std::string host = url_host(required_text(config, "host"));
        const int port = port_or(config, "port", 21);
        const std::string remote_dir = text_or(config, "remote_dir", "/");

        net::Request request;
        request.url =
            "ftp://" + host + ":" + std::to_string(port) + "/" + url_path(remote_dir, file_name);
        request.username = text_or(config, "username", "");
        request.password = text_or(config, "password", "");
        if (has_control_character(request.username) || has_control_character(request.password))
            throw UploadFailure("The FTP user name and password cannot hold line breaks");
        request.require_tls = flag_or(config, "use_tls", false);
        request.upload = image_data;
        request.total_timeout = net::upload_deadline(image_data.size(), request.data_timeout);
        request.raw_options = [](void* handle) {
            curl_easy_setopt(handle, CURLOPT_FTP_FILEMETHOD,
                             static_cast<long>(CURLFTPMETHOD_SINGLECWD));
            curl_easy_setopt(handle, CURLOPT_FTP_CREATE_MISSING_DIRS,
                             static_cast<long>(CURLFTP_CREATE_DIR));
        };

        const net::Result result = net::perform(request);
        if (result.failure)
            throw UploadFailure(result.failure->kind == net::FailureKind::protocol
                                    ? failure_text(result)
                                    : net::user_message(*result.failure, request.url));
        return upload_succeeded(prefixed_link(config, file_name));
    });
}

} // namespace glimbrel::upload
