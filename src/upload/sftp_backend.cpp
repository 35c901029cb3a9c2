// SFTP over libssh. Host keys are trusted on first use and recorded in the OpenSSH
// known-hosts file `sftp_known_hosts` of the per-user folder (see sftp_known_hosts.h);
// deleting a host's line there makes the next upload record it anew.
//
// The logged-in session is kept for a short while (net/idle_pool.h) under everything that
// decided the log-in, and serves the next upload with the same log-in while the file still
// holds the host key it was opened with; a kept session that turns out dead gives way to a
// new log-in, once.

#include "upload/sftp_known_hosts.h"
#include "upload/upload_backends.h"

#include "upload/backend_frame.h"
#include "upload/upload_naming.h"

#include "net/idle_pool.h"
#include "net/request.h"
#include "platform/sockets.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>

namespace glimbrel::upload {
namespace {

// Each write waits for the server's answer, so fewer and larger ones are faster. OpenSSH
// takes messages of up to 256 KiB and announces 255 KiB of data per write; 128 KiB is small
// enough for any other server seen.
constexpr std::size_t OPENSSH_WRITE_CHUNK = 255 * 1024;
constexpr std::size_t WRITE_CHUNK = 128 * 1024;
constexpr long TIMEOUT_SECONDS = 30;

struct SessionDeleter {
    void operator()(ssh_session session) const {
        ssh_disconnect(session);
        ssh_free(session);
    }
};
struct SftpDeleter {
    void operator()(sftp_session sftp) const { sftp_free(sftp); }
};
struct FileDeleter {
    void operator()(sftp_file file) const { sftp_close(file); }
};
struct KeyDeleter {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
struct AttributesDeleter {
    void operator()(sftp_attributes attributes) const { sftp_attributes_free(attributes); }
};
using Session = std::unique_ptr<std::remove_pointer_t<ssh_session>, SessionDeleter>;
using Sftp = std::unique_ptr<std::remove_pointer_t<sftp_session>, SftpDeleter>;
using File = std::unique_ptr<std::remove_pointer_t<sftp_file>, FileDeleter>;
using Key = std::unique_ptr<std::remove_pointer_t<ssh_key>, KeyDeleter>;
using Attributes = std::unique_ptr<std::remove_pointer_t<sftp_attributes>, AttributesDeleter>;

// A logged-in session with its SFTP channel. Ending it cuts the connection first, so the
// goodbye never waits on the server.
struct Connection {
    Session session;
    Sftp sftp;

    Connection(Session s, Sftp f) : session(std::move(s)), sftp(std::move(f)) {}
    Connection(Connection&&) = default;
    Connection& operator=(Connection&&) = default;
    ~Connection() {
        if (session && ssh_get_fd(session.get()) != SSH_INVALID_SOCKET)
            platform::cut_connection(static_cast<std::intptr_t>(ssh_get_fd(session.get())));
    }

    // Reads what the server sent meanwhile without waiting: a closed connection or channel
    // shows here.
    bool alive() const {
        return ssh_is_connected(session.get()) && ssh_channel_is_open(sftp->channel) &&
               !ssh_channel_is_eof(sftp->channel) &&
               ssh_channel_poll_timeout(sftp->channel, 0, 0) >= 0;
    }
};

// libssh keeps one error text per session and the next call replaces it: read it at once.
[[noreturn]] void fail_with_session_error(ssh_session session, const std::string& fallback) {
    const char* text = ssh_get_error(session);
    throw UploadFailure(text && *text ? text : fallback);
}

// Asked by the key reader for a passphrase: there is none to give, and asking on a
// terminal would block the thread.
int refuse_passphrase(const char*, char*, size_t, int, int, void*) {
    return -1;
}

Key load_private_key(const std::string& path) {
    if (std::FILE* file = std::fopen(path.c_str(), "rb"))
        std::fclose(file);
    else
        throw UploadFailure(std::string(std::strerror(errno)) + ": " + path);
    ssh_key raw = nullptr;
    const int rc =
        ssh_pki_import_privkey_file(path.c_str(), nullptr, refuse_passphrase, nullptr, &raw);
    Key key(raw);
    const auto type = rc == SSH_OK ? ssh_key_type(key.get()) : SSH_KEYTYPE_UNKNOWN;
    switch (type) {
    case SSH_KEYTYPE_RSA:
    case SSH_KEYTYPE_ED25519:
    case SSH_KEYTYPE_ECDSA:
    case SSH_KEYTYPE_ECDSA_P256:
    case SSH_KEYTYPE_ECDSA_P384:
    case SSH_KEYTYPE_ECDSA_P521:
        return key;
    default:
        throw UploadFailure("Unable to load private key: " + path +
                            " (not RSA, Ed25519, or ECDSA)");
    }
}

Session connect(const std::string& host, int port, const std::string& username) {
    Session session(ssh_new());
    if (!session)
        throw UploadFailure("Cannot create an SSH session");
    const unsigned int port_number = static_cast<unsigned int>(port);
    const bool process_config = false;
    const long timeout = TIMEOUT_SECONDS;
    const std::string known_hosts = sftp_known_hosts_path().string();
    ssh_options_set(session.get(), SSH_OPTIONS_HOST, host.c_str());
    ssh_options_set(session.get(), SSH_OPTIONS_PORT, &port_number);
    ssh_options_set(session.get(), SSH_OPTIONS_USER, username.c_str());
    ssh_options_set(session.get(), SSH_OPTIONS_PROCESS_CONFIG, &process_config);
    ssh_options_set(session.get(), SSH_OPTIONS_KNOWNHOSTS, known_hosts.c_str());
    ssh_options_set(session.get(), SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
    ssh_options_set(session.get(), SSH_OPTIONS_TIMEOUT, &timeout);
    if (ssh_connect(session.get()) != SSH_OK)
        fail_with_session_error(session.get(), "Cannot connect to " + host);
    return session;
}

// Uploads on other threads read and record in the same file.
std::mutex& known_hosts_lock() {
    static std::mutex lock;
    return lock;
}

std::string host_key_refusal(const std::string& host, int port, const std::string& why,
                             const std::vector<int>& lines, const std::string& advice) {
    std::string numbers;
    for (const int line : lines)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(line);
    return "Host key of " + host + " port " + std::to_string(port) + " " + why +
           "; upload refused.\n" + advice + " delete line" + (lines.size() > 1 ? "s " : " ") +
           numbers + " of " + sftp_known_hosts_path().string() + " and try again.";
}

// Before any credential leaves this machine: the host must show the key recorded for it,
// or be new to the file (its key is then recorded). New means that no line of the file
// names the host; libssh's own "unknown" is not enough, since it also says so when a
// damaged line kept it from reading the host's entry.
void check_host_key(ssh_session session, const std::string& host, int port) {
    const std::lock_guard lock(known_hosts_lock());
    const auto recorded = find_known_host(sftp_known_hosts_path(), host, port);
    if (!recorded.problem.empty())
        throw UploadFailure(recorded.problem);
    const auto verdict = ssh_session_is_known_server(session);
    if (verdict == SSH_KNOWN_HOSTS_OK && !recorded.lines.empty())
        return;
    if (recorded.lines.empty() &&
        (verdict == SSH_KNOWN_HOSTS_UNKNOWN || verdict == SSH_KNOWN_HOSTS_NOT_FOUND)) {
        if (ssh_session_update_known_hosts(session) != SSH_OK)
            fail_with_session_error(session, "Cannot record the host key of " + host);
        return;
    }
    if (verdict == SSH_KNOWN_HOSTS_CHANGED || verdict == SSH_KNOWN_HOSTS_OTHER)
        throw UploadFailure(host_key_refusal(host, port, "has changed", recorded.lines,
                                             "If the server's key was replaced on purpose,"));
    throw UploadFailure(host_key_refusal(host, port, "cannot be checked", recorded.lines,
                                         "The recorded entry does not read; to record the "
                                         "key anew,"));
}

// A kept session serves only while the file still holds the key it was opened with. Anything
// else (the line removed, another key, a damaged file) goes to a new connection, whose check
// records, refuses or explains as on any first connection.
bool still_trusted(ssh_session session, const std::string& host, int port) {
    const std::lock_guard lock(known_hosts_lock());
    const auto recorded = find_known_host(sftp_known_hosts_path(), host, port);
    return recorded.problem.empty() && !recorded.lines.empty() &&
           ssh_session_is_known_server(session) == SSH_KNOWN_HOSTS_OK;
}

void authenticate(ssh_session session, const ServerEntry& config) {
    const std::string key_path = text_or(config, "key_path", "");
    int rc = SSH_AUTH_ERROR;
    if (!key_path.empty()) {
        const Key key = load_private_key(expand_home(key_path));
        rc = ssh_userauth_publickey(session, nullptr, key.get());
    } else {
        rc = ssh_userauth_password(session, nullptr, text_or(config, "password", "").c_str());
    }
    if (rc != SSH_AUTH_SUCCESS)
        fail_with_session_error(session, "Authentication failed.");
}

// The parent folder exists afterwards, or the server's refusal is the failure.
void ensure_folder(ssh_session session, sftp_session sftp, const std::string& folder) {
    if (Attributes(sftp_stat(sftp, folder.c_str())))
        return;
    if (sftp_mkdir(sftp, folder.c_str(), 0777) != SSH_OK)
        fail_with_session_error(session, "Cannot create " + folder);
}

void write_file(ssh_session session, sftp_session sftp, const std::string& path,
                const std::string& data) {
    File file(sftp_open(sftp, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (!file)
        fail_with_session_error(session, "Cannot open " + path);
    const auto deadline = std::chrono::steady_clock::now() +
                          net::upload_deadline(data.size(), std::chrono::seconds(TIMEOUT_SECONDS));
    const std::size_t largest_write =
        ssh_get_openssh_version(session) > 0 ? OPENSSH_WRITE_CHUNK : WRITE_CHUNK;
    for (std::size_t offset = 0; offset < data.size();) {
        if (std::chrono::steady_clock::now() > deadline)
            throw UploadFailure("Writing " + path + " timed out");
        const std::size_t chunk = std::min(largest_write, data.size() - offset);
        const ssize_t written = sftp_write(file.get(), data.data() + offset, chunk);
        if (written <= 0)
            fail_with_session_error(session, "Cannot write " + path);
        offset += static_cast<std::size_t>(written);
    }
    if (sftp_close(file.release()) != SSH_OK)
        fail_with_session_error(session, "Cannot write " + path);
}

Connection log_in(const ServerEntry& config, const std::string& host, int port,
                  const std::string& username) {
    Session session = connect(host, port, username);
    check_host_key(session.get(), host, port);
    authenticate(session.get(), config);
    Sftp sftp(sftp_new(session.get()));
    if (!sftp || sftp_init(sftp.get()) != SSH_OK)
        fail_with_session_error(session.get(), "Cannot start SFTP");
    return Connection(std::move(session), std::move(sftp));
}

// What decides the log-in, digested. Empty when the key file does not read: the log-in then
// fails on its own, and nothing is kept.
std::string login_key(const ServerEntry& config, const std::string& host, int port,
                      const std::string& username) {
    const std::string key_path = text_or(config, "key_path", "");
    std::string secret;
    std::string method = "password";
    if (key_path.empty()) {
        secret = text_or(config, "password", "");
    } else {
        method = "key:" + expand_home(key_path);
        std::ifstream file(expand_home(key_path), std::ios::binary);
        secret.assign(std::istreambuf_iterator<char>(file), {});
        if (!file.good() && !file.eof())
            return {};
    }
    const std::string key = net::pool_key(
        {host, std::to_string(port), username, method, secret, sftp_known_hosts_path().string()});
    OPENSSL_cleanse(secret.data(), secret.size());
    return key;
}

void store(const Connection& connection, const std::string& folder, const std::string& path,
           const std::string& data) {
    ensure_folder(connection.session.get(), connection.sftp.get(), folder);
    write_file(connection.session.get(), connection.sftp.get(), path, data);
}

} // namespace

UploadResult upload_sftp(const ServerEntry& config, const std::string& image_data,
                         const std::string& ext) {
    return timed_upload([&] {
        const std::string file_name = make_file_name(ext);
        const std::string host = required_text(config, "host");
        const int port = port_or(config, "port", 22);
        const std::string username = required_text(config, "username");

        const std::string remote_dir = text_or(config, "remote_dir", "/var/www/html");
        const std::string parent(without_trailing_slashes(remote_dir));
        const std::string folder = parent.empty() ? "/" : parent;
        const std::string remote_path = join_with_slash(remote_dir, file_name);

        auto& kept = net::IdlePool<Connection>::process_wide();
        const std::string key = login_key(config, host, port, username);
        std::optional<Connection> connection;
        if (!key.empty())
            connection = kept.take(key);
        if (connection && connection->alive() &&
            still_trusted(connection->session.get(), host, port)) {
            try {
                store(*connection, folder, remote_path, image_data);
            } catch (const UploadFailure&) {
                if (ssh_is_connected(connection->session.get()))
                    throw;
                connection.reset();
            }
        } else {
            connection.reset();
        }
        if (!connection) {
            connection = log_in(config, host, port, username);
            store(*connection, folder, remote_path, image_data);
        }
        if (!key.empty())
            kept.keep(key, std::move(*connection));
        return upload_succeeded(prefixed_link(config, file_name));
    });
}

} // namespace glimbrel::upload
