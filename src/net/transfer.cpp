#include "net/transfer.h"

#include "net/extra_ca.h"
#include "net/idle_pool.h"
#include "net/url_text.h"

#include "glimbrel/build_config.h"
#include "platform/open_file.h"
#include "platform/sockets.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace glimbrel::net {
namespace {

constexpr long BUFFER_SIZE = 64 * 1024;
// Redirects to other servers followed as bare GETs, one after another, before giving up.
constexpr int MAX_BARE_REDIRECTS = 5;

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool is_http(const std::string& url) {
    return curl_strnequal(url.c_str(), "http://", 7) || curl_strnequal(url.c_str(), "https://", 8);
}

bool has_line_break(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

FailureKind kind_of(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return FailureKind::timeout;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return FailureKind::connection;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
        return FailureKind::tls;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FILE_COULDNT_READ_FILE:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_FAILED_INIT:
        return FailureKind::local;
    default:
        return FailureKind::protocol;
    }
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// A handle keeps the connections of its transfers. Ending it would say goodbye to an FTP
// server and wait for its answer; the connection is cut first, so it never waits.
struct EasyDeleter {
    void operator()(CURL* handle) const {
        curl_socket_t socket = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(handle, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
            socket != CURL_SOCKET_BAD)
            platform::cut_connection(static_cast<std::intptr_t>(socket));
        curl_easy_cleanup(handle);
    }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

IdlePool<Easy>& kept_handles() {
    return IdlePool<Easy>::process_wide();
}

// What a kept connection must match to serve a request: the server, the log-in and the
// certificates trusted. The library matches these itself; keeping apart what it must never
// mix does not depend on that. Empty when nothing is to be kept: an address that does not
// read, and FTP over TLS, whose servers may ask every data connection to resume the control
// connection's TLS session, which the library's next data connection on a kept control
// connection does not do under TLS 1.3 (vsftpd answers 522).
std::string connection_key(const Request& request, const ExtraCa* extra_ca) {
    if (request.require_tls)
        return {};
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, request.url.c_str(), 0) != CURLUE_OK)
        return {};
    std::string parts[3];
    const CURLUPart names[3] = {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT};
    for (int i = 0; i < 3; ++i) {
        char* part = nullptr;
        if (curl_url_get(url.get(), names[i], &part, CURLU_DEFAULT_PORT) != CURLUE_OK)
            return {};
        parts[i] = part;
        curl_free(part);
    }
    std::optional<std::string> trusted = std::string();
    if (extra_ca)
        trusted = extra_ca->fingerprint();
    if (!trusted)
        return {};
    return pool_key({parts[0], parts[1], parts[2], request.username, request.password, *trusted});
}

// A kept connection that the server closed meanwhile, or sent anything on (which it never
// does on an idle one), is no use. The library checks this too, but at most once a second.
bool still_open(CURL* handle) {
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(handle, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK ||
        socket == CURL_SOCKET_BAD)
        return false;
    return platform::connection_is_quiet(static_cast<std::intptr_t>(socket));
}

// A kept handle for the request's server and log-in, or a new one.
Easy handle_for(const std::string& key) {
    if (!key.empty())
        if (auto kept = kept_handles().take(key); kept && still_open(kept->get()))
            return std::move(*kept);
    return Easy(curl_easy_init());
}

// Hands a handle with a live connection to the next request to the same server; its options
// are cleared first, so nothing of this request (buffers, callbacks) outlives it there.
void keep_for_next(Easy easy, std::string key) {
    curl_easy_reset(easy.get());
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (key.empty() || curl_easy_getinfo(easy.get(), CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK ||
        socket == CURL_SOCKET_BAD)
        return;
    kept_handles().keep(std::move(key), std::move(easy));
}

void append(Slist& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}

// A body or form part read straight from the request, so a large one is never copied.
struct BodyReader {
    const std::string* data = nullptr;
    size_t offset = 0;
};

// State the library's callbacks share during one transfer.
struct Exchange {
    Exchange(const Request& r, Result& out) : request(r), result(out) {}
    const Request& request;
    Result& result;
    CURL* handle = nullptr;
    std::string redirect_elsewhere; // a redirect to another origin, stopped before it was followed
    bool seen_http_status = false;
    std::FILE* file = nullptr;
    bool file_opened = false;
    std::string file_error;
    std::uint64_t written = 0;
    bool body_too_large = false;
    bool download_too_large = false;
    bool too_slow = false;
    // The minimum-speed rule's current window: when it began and the bytes moved by then.
    std::chrono::steady_clock::time_point window_start = std::chrono::steady_clock::now();
    curl_off_t window_bytes = 0;
    BodyReader upload;

    ~Exchange() {
        if (file)
            std::fclose(file);
    }
};

// Where a URL leads: scheme, host (lower case) and port ("https", "example.org", "443").
struct Origin {
    std::string scheme, host, port;
    bool operator==(const Origin&) const = default;
};

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string url_part(CURLU* url, CURLUPart part, unsigned int flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text)
        return {};
    std::string out = text;
    curl_free(text);
    return out;
}

// `url` in full and its origin, or nothing when it is no URL; with `base`, a relative `url` is
// read against it first.
std::optional<std::pair<std::string, Origin>> resolve(const char* base, const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || (base && curl_url_set(parsed.get(), CURLUPART_URL, base, 0) != CURLUE_OK) ||
        curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    Origin origin{url_part(parsed.get(), CURLUPART_SCHEME), url_part(parsed.get(), CURLUPART_HOST),
                  url_part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT)};
    std::transform(origin.host.begin(), origin.host.end(), origin.host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::make_pair(url_part(parsed.get(), CURLUPART_URL), std::move(origin));
}

bool is_redirect(long status) {
    return status >= 300 && status < 400 && status != 304;
}

// A redirect that leaves the origin of the address it answers: stopped here, before the
// library follows it with the request's headers and body.
bool leaves_origin(Exchange& ex, const std::string& location) {
    char* current = nullptr;
    if (curl_easy_getinfo(ex.handle, CURLINFO_EFFECTIVE_URL, &current) != CURLE_OK || !current)
        return false;
    const auto here = resolve(nullptr, current);
    const auto there = resolve(current, location);
    if (!here || !there || here->second == there->second)
        return false;
    ex.redirect_elsewhere = there->first;
    return true;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& ex = *static_cast<Exchange*>(user);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.empty())
        return size * count;
    ex.result.reply_lines.push_back(line);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer (after a redirect or an interim 100) replaces the headers.
        ex.seen_http_status = true;
        ex.result.headers.clear();
        ex.result.reason.clear();
        const auto first = line.find(' ');
        const auto second = first == std::string::npos ? first : line.find(' ', first + 1);
        if (first != std::string::npos)
            ex.result.status = std::strtol(line.c_str() + first + 1, nullptr, 10);
        if (second != std::string::npos)
            ex.result.reason = line.substr(second + 1);
    } else if (ex.seen_http_status) {
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            auto begin = line.find_first_not_of(" \t", colon + 1);
            ex.result.headers.emplace_back(line.substr(0, colon), begin == std::string::npos
                                                                      ? std::string()
                                                                      : line.substr(begin));
            if (ex.request.follow_redirects && is_redirect(ex.result.status) &&
                curl_strequal(ex.result.headers.back().first.c_str(), "Location") &&
                leaves_origin(ex, ex.result.headers.back().second))
                return 0;
        }
    }
    return size * count;
}

std::uint64_t content_length(const Result& answer) {
    const auto value = answer.header("Content-Length");
    return value ? std::strtoull(value->c_str(), nullptr, 10) : 0;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& ex = *static_cast<Exchange*>(user);
    const size_t bytes = size * count;
    if (!ex.request.download_to || ex.result.status >= 400) {
        if (ex.result.body.size() + bytes > ex.request.max_body) {
            ex.body_too_large = true;
            return CURL_WRITEFUNC_ERROR;
        }
        ex.result.body.append(data, bytes);
        return bytes;
    }
    if (content_length(ex.result) > ex.request.max_download ||
        ex.written + bytes > ex.request.max_download) {
        ex.download_too_large = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (!ex.file) {
        ex.file = platform::open_file(*ex.request.download_to, "wb");
        if (!ex.file) {
            ex.file_error = std::strerror(errno);
            return CURL_WRITEFUNC_ERROR;
        }
        ex.file_opened = true;
    }
    if (std::fwrite(data, 1, bytes, ex.file) != bytes) {
        ex.file_error = std::strerror(errno);
        return CURL_WRITEFUNC_ERROR;
    }
    ex.written += bytes;
    if (ex.request.on_download_progress && bytes > 0)
        ex.request.on_download_progress(ex.written, content_length(ex.result));
    return bytes;
}

// Called by the library at least once a second: cancellation, and the minimum speed measured
// over whole windows of its length (the library's own low-speed check is the silence rule).
int on_transfer_info(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto& ex = *static_cast<Exchange*>(user);
    if (ex.request.cancel && ex.request.cancel->load())
        return 1;
    const auto& speed = ex.request.min_speed;
    if (!speed)
        return 0;
    const auto now = std::chrono::steady_clock::now();
    if (now - ex.window_start < speed->over)
        return 0;
    const curl_off_t moved = down + up - ex.window_bytes;
    const auto seconds = std::chrono::duration<double>(now - ex.window_start).count();
    if (static_cast<double>(moved) < speed->bytes_per_second * seconds) {
        ex.too_slow = true;
        return 1;
    }
    ex.window_start = now;
    ex.window_bytes = down + up;
    return 0;
}

size_t on_body_read(char* buffer, size_t size, size_t count, void* user) {
    auto& reader = *static_cast<BodyReader*>(user);
    const size_t bytes = std::min(size * count, reader.data->size() - reader.offset);
    std::memcpy(buffer, reader.data->data() + reader.offset, bytes);
    reader.offset += bytes;
    return bytes;
}

// The library rewinds a form it has to send again (after a redirect or an auth challenge), as
// it would one it holds a copy of.
int on_body_seek(void* user, curl_off_t offset, int origin) {
    auto& reader = *static_cast<BodyReader*>(user);
    if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > reader.data->size())
        return CURL_SEEKFUNC_CANTSEEK;
    reader.offset = static_cast<size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

CURLcode on_ssl_context(CURL*, void* ssl_ctx, void* user) {
    static_cast<const ExtraCa*>(user)->add_to(ssl_ctx);
    return CURLE_OK;
}

Failure local_failure(std::string message) {
    return {FailureKind::local, std::move(message), 0};
}

// Sets the body and the verb. The verb is sent as a custom request only when it differs
// from the one the body implies, and only for HTTP (for FTP it would replace LIST).
void set_body(CURL* h, const Request& request, Exchange& ex, curl_mime* mime) {
    std::string implied = "GET";
    if (mime) {
        curl_easy_setopt(h, CURLOPT_MIMEPOST, mime);
        implied = "POST";
    } else if (request.body) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body->size()));
        implied = "POST";
    } else if (request.upload) {
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        ex.upload.data = &*request.upload;
        curl_easy_setopt(h, CURLOPT_READFUNCTION, on_body_read);
        curl_easy_setopt(h, CURLOPT_READDATA, &ex.upload);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.upload->size()));
        implied = "PUT";
    } else if (request.method == "POST") {
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        implied = "POST";
    } else if (request.method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        implied = "HEAD";
    }
    if (is_http(request.url) && request.method != implied)
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
}

// One exchange; a redirect to another origin ends it, with the target in `elsewhere`.
Result perform_once(const Request& request, std::string& elsewhere) {
    Result result;
    Exchange ex(request, result);

    const auto extra_ca = ExtraCa::from_environment();
    const std::string key = connection_key(request, extra_ca.get());
    Easy easy = handle_for(key);
    if (!easy) {
        result.failure = local_failure("could not create a network handle");
        return result;
    }
    CURL* h = easy.get();
    ex.handle = h;
    char error_text[CURL_ERROR_SIZE] = {};

    Slist headers;
    bool has_agent = false;
    bool has_expect = false;
    bool has_content_type = false;
    for (const auto& [name, value] : request.headers) {
        if (name.empty() || has_line_break(name) || has_line_break(value) ||
            name.find(':') != std::string::npos) {
            result.failure = local_failure("Invalid header: " + name);
            return result;
        }
        has_agent = has_agent || curl_strequal(name.c_str(), "User-Agent");
        has_expect = has_expect || curl_strequal(name.c_str(), "Expect");
        has_content_type = has_content_type || curl_strequal(name.c_str(), "Content-Type");
        append(headers, value.empty() ? name + ";" : name + ": " + value);
    }
    // No 100-continue round trip before large bodies. Not for SigV4: the library's signer
    // would sign the removed header as an empty one, and the server then rejects the
    // signature.
    if (!has_expect && request.aws_sigv4.empty())
        append(headers, "Expect:");
    // A signed upload asks HTTP/1.0 instead, which has no 100-continue: some endpoints and
    // proxies never answer one, and each upload then waits a second for it.
    else if (!has_expect && request.upload && is_http(request.url))
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    // The library would label an empty POST as a form; it carries nothing.
    const bool bodyless_post =
        request.method == "POST" && request.form.empty() && !request.body && !request.upload;
    if (bodyless_post && !has_content_type)
        append(headers, "Content-Type:");
    if (!has_agent)
        curl_easy_setopt(h, CURLOPT_USERAGENT,
                         (std::string("Glimbrel/") + build::APP_VERSION).c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    std::vector<BodyReader> part_readers(request.form.size());
    std::unique_ptr<curl_mime, MimeDeleter> mime;
    if (!request.form.empty()) {
        mime.reset(curl_mime_init(h));
        for (size_t i = 0; i < request.form.size(); ++i) {
            const FormPart& part = request.form[i];
            part_readers[i].data = &part.data;
            curl_mimepart* p = curl_mime_addpart(mime.get());
            curl_mime_name(p, part.name.c_str());
            curl_mime_data_cb(p, static_cast<curl_off_t>(part.data.size()), on_body_read,
                              on_body_seek, nullptr, &part_readers[i]);
            if (!part.file_name.empty())
                curl_mime_filename(p, part.file_name.c_str());
            if (!part.content_type.empty())
                curl_mime_type(p, part.content_type.c_str());
        }
    }

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, BUFFER_SIZE);
    curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, BUFFER_SIZE);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &ex);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &ex);

    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(request.connect_timeout.count()));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.data_timeout.count()));
    if (request.cancel || request.min_speed) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_transfer_info);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &ex);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>(request.data_timeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));
    curl_easy_setopt(h, CURLOPT_MAXAGE_CONN, static_cast<long>(CONNECTION_IDLE_TIME.count()));

    if (request.follow_redirects) {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }

    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // On Windows the system's certificate store is the trusted one (there is no CA file);
    // elsewhere the option does nothing.
    curl_easy_setopt(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
    if (extra_ca) {
        curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, on_ssl_context);
        curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, extra_ca.get());
    }

    if (!request.username.empty())
        curl_easy_setopt(h, CURLOPT_USERNAME, request.username.c_str());
    if (!request.password.empty())
        curl_easy_setopt(h, CURLOPT_PASSWORD, request.password.c_str());
    if (request.require_tls) {
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    }
    Slist ftp_commands;
    for (const auto& command : request.ftp_commands)
        append(ftp_commands, command);
    if (ftp_commands)
        curl_easy_setopt(h, CURLOPT_QUOTE, ftp_commands.get());
    if (request.no_transfer)
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    if (!request.aws_sigv4.empty())
        curl_easy_setopt(h, CURLOPT_AWS_SIGV4, request.aws_sigv4.c_str());

    set_body(h, request, ex, mime.get());
    if (request.raw_options)
        request.raw_options(h);

    const CURLcode code = curl_easy_perform(h);
    long status = 0;
    if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status)
        result.status = status;
    keep_for_next(std::move(easy), key);
    if (ex.file) {
        std::fclose(ex.file);
        ex.file = nullptr;
    }
    if (!ex.redirect_elsewhere.empty()) {
        elsewhere = ex.redirect_elsewhere;
        result.failure =
            Failure{FailureKind::protocol,
                    "The server redirected the request to another server (" +
                        redact_url(elsewhere) + "); not followed, so nothing was sent there",
                    static_cast<int>(code)};
    } else if (ex.body_too_large) {
        result.failure =
            Failure{FailureKind::protocol,
                    "The server's answer is larger than " +
                        std::to_string(request.max_body / 1024) + " KiB; stopped reading it",
                    static_cast<int>(code)};
    } else if (ex.download_too_large) {
        result.failure = local_failure("The download is larger than " +
                                       std::to_string(request.max_download / (1024 * 1024)) +
                                       " MiB; stopped it");
    } else if (ex.too_slow) {
        result.failure =
            Failure{FailureKind::timeout,
                    "The server is too slow: less than " +
                        std::to_string(request.min_speed->bytes_per_second) + " bytes/s for " +
                        std::to_string(request.min_speed->over.count()) + " s",
                    static_cast<int>(code)};
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.failure = local_failure("Cancelled");
    } else if (code != CURLE_OK) {
        std::string message = error_text[0] ? error_text : curl_easy_strerror(code);
        if (!ex.file_error.empty())
            message = "Cannot write " + request.download_to->string() + ": " + ex.file_error;
        // The library's texts may quote the address, and with it a key in its query.
        result.failure = Failure{kind_of(code), redact_urls(message), static_cast<int>(code)};
    } else if (request.download_to && result.status < 400 && !ex.file_opened) {
        // An empty body still makes the file.
        if (std::FILE* empty = platform::open_file(*request.download_to, "wb"))
            std::fclose(empty);
        else
            result.failure = local_failure("Cannot write " + request.download_to->string() + ": " +
                                           std::strerror(errno));
    }
    return result;
}

// The redirected call as a bare GET of `url`: none of the request's headers, log-in, body or
// options travel to the other server, and it gets what is left of the overall deadline.
Request bare_request(const Request& request, const std::string& url,
                     std::chrono::milliseconds left) {
    Request bare("GET", url);
    bare.connect_timeout = request.connect_timeout;
    bare.data_timeout = request.data_timeout;
    bare.total_timeout = left;
    bare.max_body = request.max_body;
    bare.download_to = request.download_to;
    bare.on_download_progress = request.on_download_progress;
    bare.cross_origin = request.cross_origin;
    return bare;
}

} // namespace

Result perform(const Request& request) {
    global_init();
    const auto start = std::chrono::steady_clock::now();
    std::string elsewhere;
    Result result = perform_once(request, elsewhere);
    for (int hop = 0; !elsewhere.empty() && hop < MAX_BARE_REDIRECTS; ++hop) {
        const auto left =
            request.total_timeout - std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start);
        if (request.cross_origin == Request::CrossOrigin::refuse || !is_http(elsewhere) ||
            left <= std::chrono::milliseconds(0))
            break;
        const Request bare = bare_request(request, elsewhere, left);
        elsewhere.clear();
        result = perform_once(bare, elsewhere);
    }
    return result;
}

} // namespace glimbrel::net
