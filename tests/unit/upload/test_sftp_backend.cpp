// SFTP uploads against OpenSSH's sshd on loopback (fixture "sshd").
#include "upload/sftp_known_hosts.h"
#include "upload/upload_backends.h"

#include "loopback_servers.h"
#include "test_profile.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <unistd.h>

using namespace glimbrel::upload;
using glimbrel::test::connections_of;
using glimbrel::test::loopback_server;
using glimbrel::test::read_file;
using glimbrel::test::server_ends_of;
namespace fs = std::filesystem;

namespace {

// Messages are compared as QString because QCOMPARE prints both values of that type when they
// differ.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string file_name_of(const std::string& link) {
    return link.substr(link.rfind('/') + 1);
}

} // namespace

// Qt Test runs the slots in order of declaration on one object, so server_, image_ and the folder
// counter last for the whole run. Log-ins kept by the upload code also outlive a case: init()
// removes only the known-hosts file. A case that depends on the number or age of connections has
// to call end_kept_sessions() or keep_a_session() itself.
class TestSftpBackend : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    // Filled once by initTestCase(). The const methods read it through the const operator[], which
    // cannot add a missing field, so every field they name has to be in the fixture's description
    // already.
    nlohmann::json server_;
    std::string image_;
    // Goes up with each name handed out and, with the process id, keeps names apart: process 4711
    // gets case-4711-0, then case-4711-1.
    int folder_count_ = 0;

    // A folder name under the server's root that no other case uses (not created).
    std::string new_remote_folder() {
        // The server's folder outlives this process (repeated runs share it).
        return server_["root"].get<std::string>() + "/case-" + std::to_string(getpid()) + "-" +
               std::to_string(folder_count_++);
    }

    // Has no remote_dir on purpose: each caller adds a folder of its own, so that checks on the
    // folder's content see one case's files only.
    ServerEntry entry() const {
        return {{"id", "t1"},
                {"name", "Test SFTP"},
                {"type", "sftp"},
                {"host", server_["host"]},
                {"port", server_["port"]},
                {"username", server_["username"]},
                {"password", server_["password"]},
                {"key_path", ""},
                {"url_prefix", "https://img.test/shots"}};
    }

    // The path of a private key file, not its content. The public half is read from the same path
    // with ".pub" added.
    std::string key(const std::string& kind) const { return server_["keys"][kind]; }

    // entry() into a folder of its own, logging in with the password or a key.
    ServerEntry entry_in_new_folder(bool with_key) {
        ServerEntry config = entry();
        config["remote_dir"] = new_remote_folder();
        // The password stays in the entry beside the key. Cases that must prove the key itself
        // logs in set a wrong password as well.
        if (with_key)
            config["key_path"] = key("ed25519");
        return config;
    }

    // Shared rows for the cases that run once per kind of log-in. It stands outside the slots
    // section, so Qt Test does not take it for a test.
    static void log_in_kinds() {
        QTest::addColumn<bool>("with_key");
        QTest::newRow("password") << false;
        QTest::newRow("key") << true;
    }

    // This process's connections to the server, by their local ports.
    std::vector<int> own_connections() const { return connections_of(getpid(), server_["port"]); }

    // The server ends this process's sessions, as when it restarts. True once they are gone.
    bool end_kept_sessions() const {
        // With no session open, both loops do nothing and the result is true at once.
        for (const int pid : server_ends_of(getpid(), server_["port"]))
            kill(pid, SIGKILL);
        // Waits up to 200 x 50 ms = 10 s, because killing the server's processes does not close
        // this side's connections at the same instant. The final return looks again, so running
        // out of time gives false.
        for (int i = 0; i < 200 && !own_connections().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return own_connections().empty();
    }

    // Take this just before the upload under test: the value is the offset at which
    // log_of_finished_connection() starts reading.
    std::uintmax_t log_size() const { return fs::file_size(server_["log"].get<std::string>()); }

    // sshd's log since `offset`, once it shows that the connection ended.
    std::string log_of_finished_connection(std::uintmax_t offset) const {
        std::string tail;
        // At most 60 x 50 ms = 3 s. When the time runs out, the part read so far is returned
        // without any sign of it, so a caller that needs the end of the connection has to look for
        // it again.
        for (int i = 0; i < 60; ++i) {
            // The file is read anew each round because sshd is still writing to it. substr()
            // throws if the log has become shorter than offset, so the log may only grow during a
            // run.
            tail = read_file(server_["log"].get<std::string>()).substr(offset);
            if (tail.find("Connection closed by") != std::string::npos ||
                tail.find("Disconnected from") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return tail;
    }

    // A session of entry() kept from a good upload, or none at all; the known-hosts file is
    // gone either way.
    void keep_a_session(bool kept) {
        // A failing QVERIFY or QCOMPARE returns from this helper only. The failure is recorded,
        // but the calling case goes on.
        if (kept) {
            QVERIFY(upload_sftp(entry_in_new_folder(false), image_, "png").success);
            // sshd writes its log lines of the log-in a little later; they must not fall
            // into the next upload's part of the log.
            const auto ports = own_connections();
            // With exactly one connection, ports[0] is certain to be the kept session whose log-in
            // line is looked for below.
            QCOMPARE(ports.size(), std::size_t(1));
            // The closing space ends the port number: without it, port 4512 would also match a
            // line about port 45120.
            const std::string accepted = "Accepted password for " +
                                         server_["username"].get<std::string>() +
                                         " from 127.0.0.1 port " + std::to_string(ports[0]) + " ";
            // Searches the whole log, not a part of it: the upload above may have reused a session
            // whose log-in line was written during an earlier case. Gives up after 10 s without
            // failing.
            for (int i = 0; i < 200; ++i) {
                if (read_file(server_["log"].get<std::string>()).find(accepted) !=
                    std::string::npos)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        } else {
            QVERIFY(end_kept_sessions());
        }
        // Has to come last, since the upload above records the host key in this file. The caller
        // then writes its own content there.
        fs::remove(sftp_known_hosts_path());
    }

    // Shared by the cases where the server shows a key other than the recorded one. The message
    // must say so and name the file to mend, and the log from offset on must show that no log-in
    // was tried.
    void verify_refused_before_credentials(const UploadResult& result, std::uintmax_t offset) {
        QVERIFY(!result.success);
        QVERIFY2(result.error.find("has changed") != std::string::npos, result.error.c_str());
        QVERIFY2(result.error.find(sftp_known_hosts_path().string()) != std::string::npos,
                 result.error.c_str());
        // The connection must have ended before the log is searched for something absent;
        // otherwise a line not yet written would pass for one that never came.
        const std::string log = log_of_finished_connection(offset);
        QVERIFY2(log.find("Connection closed by") != std::string::npos ||
                     log.find("Disconnected from") != std::string::npos,
                 log.c_str());
        // sshd's debug output has this text for each authentication request, so its absence means
        // that neither password nor key was offered.
        QVERIFY2(log.find("userauth-request") == std::string::npos, log.c_str());
    }

  private slots:
    void initTestCase() {
        server_ = loopback_server("sshd");
        image_ = glimbrel::test::sample_image();
        // A key under the home folder, for "~" in key_path.
        qputenv("HOME", profile_.root().c_str());
        // copy_file() without options throws if the target exists, so the profile's folder must be
        // new for each run.
        fs::create_directories(profile_.root() / ".ssh");
        fs::copy_file(key("ed25519"), profile_.root() / ".ssh" / "test_key");
        fs::copy_file(key("ed25519_passphrase"), profile_.root() / ".ssh" / "locked_key");
    }

    // Runs before every data row too, so each one starts with an unknown host whose key is
    // accepted on first use. A missing file is no error for fs::remove().
    void init() { fs::remove(sftp_known_hosts_path()); }

    // "changes" is a JSON object laid over entry(): null removes a field, a key kind such as "rsa"
    // becomes that key's path, and remote_dir_suffix is not a field of the entry but text added to
    // the folder.
    void uploads_land_in_the_folder_data() {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("password") << "{}"
                                  << "https://img.test/shots/";
        // A wrong password proves that the key logs in.
        QTest::newRow("rsa key") << R"({"key_path": "rsa", "password": "wrong"})"
                                 << "https://img.test/shots/";
        QTest::newRow("ed25519 key") << R"({"key_path": "ed25519", "password": "wrong"})"
                                     << "https://img.test/shots/";
        QTest::newRow("ecdsa key") << R"({"key_path": "ecdsa", "password": "wrong"})"
                                   << "https://img.test/shots/";
        QTest::newRow("key under ~") << R"({"key_path": "~/.ssh/test_key", "password": "wrong"})"
                                     << "https://img.test/shots/";
        // An entry without a type must still go out over SFTP.
        QTest::newRow("no type") << R"({"type": null})"
                                 << "https://img.test/shots/";
        // The file must land in the folder despite the doubled slash, and the link must have one
        // slash, not two, before the file name.
        QTest::newRow("trailing slashes")
            << "{\"remote_dir_suffix\": \"//\", \"url_prefix\": \"https://img.test/s/\"}"
            << "https://img.test/s/";
        // Without a prefix the link is just "/" and the file name, which file_name_of() still
        // takes apart.
        QTest::newRow("no url prefix") << R"({"url_prefix": null})"
                                       << "/";
    }
    void uploads_land_in_the_folder() {
        QFETCH(QString, changes);
        QFETCH(QString, prefix);
        const std::string folder = new_remote_folder();
        ServerEntry config = entry();
        config["remote_dir"] = folder;
        const auto change_list = nlohmann::json::parse(changes.toStdString());
        for (const auto& [name, value] : change_list.items()) {
            // The suffix is handled first so that it never becomes a field of its own.
            // "~/.ssh/test_key" is no key kind, so it falls through to the last branch and reaches
            // the upload unexpanded.
            if (name == "remote_dir_suffix")
                config["remote_dir"] = folder + value.get<std::string>();
            else if (value.is_null())
                config.erase(name);
            else if (name == "key_path" && server_["keys"].contains(value))
                config[name] = key(value);
            else
                config[name] = value;
        }

        QElapsedTimer took;
        took.start();
        const UploadResult result = upload(config, image_);
        QVERIFY2(result.success, result.error.c_str());
        QVERIFY(result.error.empty());
        // Whole milliseconds, truncated: a reused log-in may take less than one.
        QVERIFY(result.elapsed_ms >= 0 && result.elapsed_ms <= took.elapsed());
        // escape() makes the dots in the prefix match only dots, and the anchors leave no room for
        // an extra slash or folder between prefix and name.
        QVERIFY2(
            QRegularExpression("^" + QRegularExpression::escape(prefix) + "gl_[a-z0-9]{10}\\.png$")
                .match(q(result.url))
                .hasMatch(),
            result.url.c_str());
        QVERIFY(read_file(folder + "/" + file_name_of(result.url)) == image_);
        // Exactly one entry: the upload may leave no temporary or partial file beside the image.
        QCOMPARE(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }

    // Written in the largest pieces the server takes: several of them, and a short last one.
    void large_file_arrives_whole() {
        // 1,331,217 bytes. The odd 17 keep the last piece short for every piece size that is a
        // multiple of 1 KiB.
        std::string data(1300 * 1024 + 17, '\0');
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>((i * 131) >> 7);
        const ServerEntry config = entry_in_new_folder(false);
        const UploadResult result = upload_sftp(config, data, "png");
        QVERIFY2(result.success, result.error.c_str());
        QVERIFY(read_file(config["remote_dir"].get<std::string>() + "/" +
                          file_name_of(result.url)) == data);
    }

    // An upload may create the last folder of remote_dir, but not the ones above it.
    // new_remote_folder() only makes up a name, so here both levels are missing.
    void missing_grandparent_is_not_created() {
        const std::string grandparent = new_remote_folder();
        ServerEntry config = entry();
        config["remote_dir"] = grandparent + "/child";
        const UploadResult result = upload_sftp(config, image_, "png");
        QVERIFY(!result.success);
        QVERIFY2(result.error.find("SFTP server: No such file") != std::string::npos,
                 result.error.c_str());
        QVERIFY(!fs::exists(grandparent));
    }

    void refused_uploads_data() {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("error"); // the whole message, or "…" and a part of it
        const std::string home = profile_.root().string();
        // Built with dump() rather than by hand, so that a path with special characters is still
        // valid JSON.
        for (const char* kind : {"ed25519_passphrase", "rsa_pem_passphrase"})
            QTest::newRow(kind) << q(nlohmann::json{{"key_path", key(kind)}}.dump())
                                << q("Unable to load private key: " + key(kind) +
                                     " (not RSA, Ed25519, or ECDSA)");
        QTest::newRow("passphrase key under ~")
            << R"({"key_path": "~/.ssh/locked_key"})"
            << q("Unable to load private key: " + home +
                 "/.ssh/locked_key (not RSA, Ed25519, or ECDSA)");
        QTest::newRow("public key given")
            << q(nlohmann::json{{"key_path", key("ed25519") + ".pub"}}.dump())
            << q("Unable to load private key: " + key("ed25519") +
                 ".pub (not RSA, Ed25519, or ECDSA)");
        QTest::newRow("missing key file") << R"({"key_path": "~/.ssh/none"})"
                                          << q("No such file or directory: " + home + "/.ssh/none");
        QTest::newRow("wrong password")
            << R"({"password": "wrong"})" << QString::fromUtf8("…Access denied");
        // Also shows that the port belongs to the identity of a kept log-in: reusing the open
        // session would make this upload succeed.
        QTest::newRow("nothing listens")
            << R"({"port": 1})" << QString::fromUtf8("…Connection refused");
    }
    void refused_uploads() {
        QFETCH(QString, changes);
        QFETCH(QString, error);
        ServerEntry config = entry();
        config["remote_dir"] = new_remote_folder();
        // A log-in kept from a good upload is at hand, and must not serve what differs.
        QVERIFY(upload_sftp(config, image_, "png").success);
        // Removes what the good upload made, so that the last check can tell whether the refused
        // one created the folder again.
        fs::remove_all(config["remote_dir"].get<std::string>());
        config = glimbrel::test::with_changes(config, changes.toStdString());
        const UploadResult result = upload_sftp(config, image_, "png");
        QVERIFY(!result.success);
        QVERIFY(result.url.empty());
        // mid(1) drops the "…", a single QChar, and leaves the part to look for.
        if (error.startsWith(QString::fromUtf8("…")))
            QVERIFY2(q(result.error).contains(error.mid(1)), result.error.c_str());
        else
            QCOMPARE(q(result.error), error);
        QVERIFY(!fs::exists(config["remote_dir"].get<std::string>()));
    }

    // Each upload has its own connection and state, so several may run at once.
    void concurrent_uploads() {
        std::vector<std::pair<std::string, std::future<UploadResult>>> uploads;
        // Uploads 0 and 2 log in with the password, 1 and 3 with the key.
        for (int i = 0; i < 4; ++i) {
            const ServerEntry config = entry_in_new_folder(i % 2);
            // launch::async forces a thread for each upload; a deferred one would run only inside
            // get(), one after another. The entry is captured by value because it ends with its
            // loop round.
            uploads.emplace_back(config["remote_dir"], std::async(std::launch::async, [=, this] {
                                     return upload(config, image_);
                                 }));
        }
        for (auto& [folder, pending] : uploads) {
            const UploadResult result = pending.get();
            QVERIFY2(result.success, result.error.c_str());
            QVERIFY(read_file(folder + "/" + file_name_of(result.url)) == image_);
        }
    }

    void first_use_records_the_host_key() {
        ServerEntry config = entry();
        config["remote_dir"] = new_remote_folder();
        QVERIFY(upload_sftp(config, image_, "png").success);
        const std::string recorded = read_file(sftp_known_hosts_path());
        const std::string host = "[127.0.0.1]:" + std::to_string(server_["port"].get<int>());
        // rfind() with position 0 can match only at the start, so this is a "starts with" check.
        QVERIFY2(recorded.rfind(host + " ssh-ed25519 AAAA", 0) == 0, recorded.c_str());
        QCOMPARE(std::count(recorded.begin(), recorded.end(), '\n'), 1);
        // The host is known by now, so the second upload must neither add a line nor rewrite the
        // entry.
        QVERIFY(upload_sftp(config, image_, "png").success);
        QCOMPARE(read_file(sftp_known_hosts_path()), recorded);
    }

    // The server's key is replaced and it restarts between two uploads; the second one, on a
    // new connection, must stop before it offers the password or the key.
    void changed_host_key_is_refused_data() { log_in_kinds(); }
    void changed_host_key_is_refused() {
        QFETCH(bool, with_key);
        const ServerEntry config = entry_in_new_folder(with_key);
        QVERIFY(upload_sftp(config, image_, "png").success);

        // The first element is the program and the rest are its arguments. The new key stays for
        // later cases, which accept it because init() forgets the old one.
        const auto rotate = server_["rotate_host_key"].get<std::vector<std::string>>();
        QCOMPARE(
            glimbrel::test::run_program(rotate[0], {rotate.begin() + 1, rotate.end()}).exit_code,
            0);
        // A kept session has its key exchange behind it. Only a new connection is shown the
        // replaced key.
        QVERIFY(end_kept_sessions());
        // Taken after the good upload, whose own log-in would otherwise be found in the searched
        // part of the log.
        const auto offset = log_size();
        const auto before = fs::last_write_time(sftp_known_hosts_path());
        verify_refused_before_credentials(upload_sftp(config, image_, "png"), offset);
        // A refusal must not touch the file: recording the new key would let the next upload
        // through.
        QCOMPARE(fs::last_write_time(sftp_known_hosts_path()), before);
    }

    // One damaged line anywhere in the file makes libssh read the host as unknown even beside
    // its recorded entry; trusting on first use then would accept any key. Refused before
    // any credential is sent, naming the file and the line, and the file stays as it was.
    // The same holds for a session kept from an earlier upload.
    void damaged_known_hosts_refuse_data() {
        QTest::addColumn<QByteArray>("junk");
        QTest::addColumn<bool>("kept");
        for (const bool kept : {false, true}) {
            const char* how = kept ? "kept session" : "new session";
            // The length is given because a NUL would end the text at once. HOST in the later rows
            // stands for the server's address, known only when the case runs.
            QTest::addRow("%s: NUL line", how) << QByteArray("\0\0\0", 3) << kept;
            QTest::addRow("%s: binary noise", how)
                << QByteArray("\x89PNG\x1a\x02\xff\xfe garbage \x01") << kept;
            QTest::addRow("%s: host-only line", how) << QByteArray("HOST") << kept;
            QTest::addRow("%s: torn append", how)
                << QByteArray("HOST ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI") << kept;
        }
    }
    void damaged_known_hosts_refuse() {
        QFETCH(QByteArray, junk);
        QFETCH(bool, kept);
        // Comes before the file is written, because it removes the known-hosts file at its end.
        keep_a_session(kept);
        const std::string host = "[127.0.0.1]:" + std::to_string(server_["port"].get<int>());
        const std::string rsa = read_file(key("rsa") + ".pub");
        const std::string content = junk.replace("HOST", host.c_str()).toStdString() + "\n" + host +
                                    " " + rsa.substr(0, rsa.rfind(' ')) + "\n";
        // The unnamed stream is closed at the end of the statement, so the content is on disk
        // before the upload reads it. Binary mode keeps the bytes as they are.
        std::ofstream(sftp_known_hosts_path(), std::ios::binary) << content;
        const auto offset = log_size();
        ServerEntry config = entry();
        config["remote_dir"] = new_remote_folder();
        const UploadResult result = upload_sftp(config, image_, "png");
        QVERIFY(!result.success);
        QVERIFY2(q(result.error).startsWith("SFTP host keys unreadable: line 1 is damaged"),
                 result.error.c_str());
        QVERIFY2(result.error.find("Remove line 1 of " + sftp_known_hosts_path().string()) !=
                     std::string::npos,
                 result.error.c_str());
        QVERIFY(read_file(sftp_known_hosts_path()) == content);
        QVERIFY2(log_of_finished_connection(offset).find("userauth-request") == std::string::npos,
                 "no credential was offered");
    }

    void unreadable_known_hosts_refuse() {
        // A folder cannot be read as a file by any user, whereas taking away read permission would
        // not stop root.
        fs::create_directories(sftp_known_hosts_path()); // a folder in its place
        ServerEntry config = entry();
        config["remote_dir"] = new_remote_folder();
        const UploadResult result = upload_sftp(config, image_, "png");
        // Removed before the checks, since a failing one returns from the case at once.
        fs::remove(sftp_known_hosts_path());
        QVERIFY(!result.success);
        QVERIFY2(q(result.error)
                     .startsWith(q("SFTP host keys unreadable; upload refused.\nCannot "
                                   "read " +
                                   sftp_known_hosts_path().string())),
                 result.error.c_str());
    }

    // Recorded: an RSA key for this host; the server offers only its Ed25519 key.
    void host_with_other_key_type_is_refused_data() {
        QTest::addColumn<bool>("kept");
        QTest::newRow("new session") << false;
        QTest::newRow("kept session") << true;
    }
    void host_with_other_key_type_is_refused() {
        QFETCH(bool, kept);
        keep_a_session(kept);
        const std::string host = "[127.0.0.1]:" + std::to_string(server_["port"].get<int>());
        const std::string rsa = read_file(key("rsa") + ".pub");
        // A different key type for a recorded host must count as a changed key, not as an unknown
        // host to be trusted on first use.
        std::ofstream(sftp_known_hosts_path())
            << host << " " << rsa.substr(0, rsa.rfind(' ')) << "\n";
        const auto offset = log_size();
        ServerEntry config = entry();
        config["remote_dir"] = new_remote_folder();
        verify_refused_before_credentials(upload_sftp(config, image_, "png"), offset);
    }

    void second_upload_reuses_the_log_in_data() { log_in_kinds(); }
    void second_upload_reuses_the_log_in() {
        QFETCH(bool, with_key);
        const ServerEntry config = entry_in_new_folder(with_key);
        // Earlier cases may have left sessions open, and the count of exactly one below would then
        // be wrong.
        QVERIFY(end_kept_sessions());
        QVERIFY(upload_sftp(config, image_, "png").success);
        const auto connections = own_connections();
        QCOMPARE(connections.size(), std::size_t(1));
        const UploadResult second = upload_sftp(config, image_, "png");
        QVERIFY2(second.success, second.error.c_str());
        // Connections are told apart by local port. A second log-in would show up as another port
        // or as one more entry.
        QCOMPARE(own_connections(), connections);
        QVERIFY(read_file(config["remote_dir"].get<std::string>() + "/" +
                          file_name_of(second.url)) == image_);
    }

    // The server ends the kept session (as when it restarts): the next upload logs in anew.
    void upload_after_the_server_ended_the_session_data() { log_in_kinds(); }
    void upload_after_the_server_ended_the_session() {
        QFETCH(bool, with_key);
        const ServerEntry config = entry_in_new_folder(with_key);
        QVERIFY(upload_sftp(config, image_, "png").success);
        const auto before = own_connections();
        QVERIFY(!before.empty());
        // The upload code is not told of this: it still holds the session and has to find out
        // during the next upload that it is dead.
        QVERIFY(end_kept_sessions());

        const UploadResult result = upload_sftp(config, image_, "png");
        QVERIFY2(result.success, result.error.c_str());
        QVERIFY(read_file(config["remote_dir"].get<std::string>() + "/" +
                          file_name_of(result.url)) == image_);
        const auto after = own_connections();
        // One connection on a new port: the dead session was replaced, not kept beside the new
        // one.
        QCOMPARE(after.size(), std::size_t(1));
        QVERIFY(after != before);
    }

    // The key file's content is part of the log-in: a replaced file is read anew.
    void replaced_key_file_is_read_anew() {
        const fs::path swap = profile_.root() / ".ssh" / "swap_key";
        fs::copy_file(key("ed25519"), swap, fs::copy_options::overwrite_existing);
        ServerEntry config = entry();
        config["remote_dir"] = new_remote_folder();
        config["key_path"] = swap.string();
        // Leaves the key as the only way in, so the first upload proves that the file's content
        // was used.
        config["password"] = "wrong";
        QVERIFY(upload_sftp(config, image_, "png").success);
        // The entry stays the same to the letter and only the bytes behind key_path change. A kept
        // log-in matched by path alone would let the second upload succeed.
        fs::copy_file(key("ed25519_passphrase"), swap, fs::copy_options::overwrite_existing);
        const UploadResult result = upload_sftp(config, image_, "png");
        QVERIFY(!result.success);
        QCOMPARE(q(result.error), q("Unable to load private key: " + swap.string() +
                                    " (not RSA, Ed25519, or ECDSA)"));
    }
};

// Needs no display, as it sets up a QCoreApplication only. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSftpBackend)
#include "test_sftp_backend.moc"
