// A 5 MB PNG uploaded to each loopback server by our backend and, in the same run, by the
// usual command-line client: medians (with the fastest and slowest run) of several runs,
// transfer against transfer. A client's process start and log-in are not its transfer: curl
// makes two uploads in one process (--next) and the second one's own time_total counts;
// sftp runs a batch of two puts and the time between the marks around the second one
// counts; ours is the second of two uploads to the same server in this process. The servers are the
// test fixtures (started here, stopped on every way out; needs root like the tests) and the
// service stand-in for HTTP.
//   bench_upload_backends [runs]
#include "upload/upload_backends.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;
using glimbrel::upload::ServerEntry;
using glimbrel::upload::UploadResult;

namespace {

const fs::path SOURCE_ROOT = GLIMBREL_SOURCE_DIR;

int run(const std::string& program, const std::vector<std::string>& arguments,
        std::string* output = nullptr) {
    QStringList list;
    for (const auto& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess process;
    process.start(QString::fromStdString(program), list);
    process.waitForFinished(120000);
    if (output)
        *output = process.readAllStandardOutput().toStdString();
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (code != 0)
        std::fprintf(stderr, "%s failed: %s\n", program.c_str(),
                     process.readAllStandardError().constData());
    return code;
}

nlohmann::json read_json(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

// Sorted values of `runs` samples.
std::vector<double> samples(int runs, const std::function<double()>& sample) {
    std::vector<double> values;
    for (int i = 0; i < runs; ++i)
        values.push_back(sample());
    std::sort(values.begin(), values.end());
    return values;
}

// Our upload as the second of two to the same server, the way the clients' second transfer
// is timed: the first one may leave a logged-in connection behind.
std::vector<double> our_second_uploads(int runs, const std::function<void()>& upload) {
    return samples(runs, [&] {
        upload();
        const auto start = std::chrono::steady_clock::now();
        upload();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    });
}

// Noise compresses badly, so a 1300 x 1300 picture makes a PNG of about 5 MB.
std::string five_megabyte_png() {
    QImage image(1300, 1300, QImage::Format_RGB888);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.bytesPerLine() / 4);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);
    return bytes.toStdString();
}

// The time of the second of two transfers in one curl process: `transfer` holds the
// arguments of one.
double curl_second_transfer_ms(const std::vector<std::string>& transfer) {
    std::vector<std::string> arguments;
    for (int i = 0; i < 2; ++i) {
        if (i)
            arguments.push_back("--next");
        arguments.insert(arguments.end(), {"-sSf", "-o", "/dev/null", "-w", "%{time_total}\n"});
        arguments.insert(arguments.end(), transfer.begin(), transfer.end());
    }
    std::string output;
    if (run("curl", arguments, &output) != 0)
        throw std::runtime_error("curl failed");
    std::istringstream lines(output);
    double first = 0, second = -1;
    lines >> first >> second;
    if (second < 0)
        throw std::runtime_error("curl gave no time for its second transfer");
    return second * 1000;
}

// The time of the second of two puts in one sftp batch, between marks printed around it.
double sftp_second_put_ms(const std::vector<std::string>& login, const fs::path& batch,
                          const fs::path& file, const std::string& remote) {
    std::ofstream(batch) << "put " << file.string() << " " << remote << "/cli1.png\n"
                         << "!date +%s%N\n"
                         << "put " << file.string() << " " << remote << "/cli2.png\n"
                         << "!date +%s%N\n";
    std::vector<std::string> arguments = {"-q", "-b", batch.string()};
    arguments.insert(arguments.end(), login.begin(), login.end());
    std::string output;
    if (run("sftp", arguments, &output) != 0)
        throw std::runtime_error("sftp failed");
    // sftp echoes its batch commands; the marks are the lines of digits only.
    std::vector<long long> marks;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            marks.push_back(std::stoll(line));
    if (marks.size() != 2 || marks[1] <= marks[0])
        throw std::runtime_error("sftp gave no marks around its second put");
    return (marks[1] - marks[0]) / 1e6;
}

// The loopback servers of the tests, stopped again whichever way the benchmark ends.
class Fixtures {
  public:
    explicit Fixtures(const fs::path& dir) : dir_(dir) {}
    Fixtures(const Fixtures&) = delete;
    Fixtures& operator=(const Fixtures&) = delete;
    ~Fixtures() {
        for (auto it = started_.rbegin(); it != started_.rend(); ++it)
            run(script(*it, "stop.sh"), {(dir_ / *it).string()});
    }
    void start(const std::string& name) {
        if (run(script(name, "start.sh"), {(dir_ / name).string()}) != 0)
            throw std::runtime_error("the " + name + " fixture did not start");
        started_.push_back(name);
    }

  private:
    static std::string script(const std::string& name, const char* file) {
        return (SOURCE_ROOT / "tests/fixtures" / name / file).string();
    }
    fs::path dir_;
    std::vector<std::string> started_;
};

void check(const UploadResult& result, const char* what) {
    if (!result.success)
        throw std::runtime_error(std::string(what) + ": " + result.error);
}

double median(const std::vector<double>& sorted) {
    return sorted[sorted.size() / 2];
}

void report(const char* name, const char* client, const std::vector<double>& ours,
            const std::vector<double>& theirs) {
    std::printf("%-5s ours %7.1f ms (%.1f-%.1f)   %-11s %7.1f ms (%.1f-%.1f)   ratio %.2f\n", name,
                median(ours), ours.front(), ours.back(), client, median(theirs), theirs.front(),
                theirs.back(), median(ours) / median(theirs));
}

// The stand-in for the web service, for the custom HTTP endpoint.
class StandIn {
  public:
    explicit StandIn(const fs::path& files) {
        const fs::path binary = fs::path(QCoreApplication::applicationDirPath().toStdString()) /
                                ".." / "tests" / "fixtures" / "service" / "glimbrel_service";
        process_.start(QString::fromStdString(binary.string()),
                       {"--files", QString::fromStdString(files.string())});
        if (!process_.waitForStarted(5000) || !process_.waitForReadyRead(5000))
            throw std::runtime_error("the service stand-in did not start");
        port_ = process_.readLine().trimmed().mid(5).toInt();
    }
    ~StandIn() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    QProcess process_;
    int port_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir scratch;
    const fs::path dir = scratch.path().toStdString();
    // The servers read parts of their state folders as the test user.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    setenv("APPDATA", (dir / "profile").c_str(), 1); // our SFTP host keys go here

    const std::string image = five_megabyte_png();
    const fs::path image_file = dir / "shot.png";
    std::ofstream(image_file, std::ios::binary) << image;
    std::printf("image: %.2f MB, %d runs each, medians (min-max)\n", image.size() / 1e6, runs);

    int status = 0;
    try {
        Fixtures fixtures(dir);
        for (const char* name : {"sshd", "vsftpd", "s3"})
            fixtures.start(name);
        StandIn service(dir / "files");
        fs::create_directories(dir / "files");

        // HTTP: the stand-in's custom upload endpoint.
        const std::string http_url = service.url() + "/custom/upload";
        const ServerEntry http = {
            {"type", "http"}, {"upload_url", http_url}, {"response_url_key", "url"}};
        report(
            "http", "curl -F",
            our_second_uploads(runs, [&] { check(glimbrel::upload::upload(http, image), "http"); }),
            samples(runs, [&] {
                return curl_second_transfer_ms({"-F", "file=@" + image_file.string(), http_url});
            }));

        // FTP: plain vsftpd, into the login folder.
        const auto ftp_server = read_json(dir / "vsftpd" / "server.json");
        const auto& ftp = ftp_server["ftp"];
        const ServerEntry ftp_entry = {{"type", "ftp"},
                                       {"host", ftp["host"]},
                                       {"port", ftp["port"]},
                                       {"username", ftp_server["username"]},
                                       {"password", ftp_server["password"]},
                                       {"remote_dir", ""}};
        const fs::path netrc = dir / "netrc";
        std::ofstream(netrc) << "machine 127.0.0.1 login "
                             << ftp_server["username"].get<std::string>() << " password "
                             << ftp_server["password"].get<std::string>() << "\n";
        fs::permissions(netrc, fs::perms::owner_read | fs::perms::owner_write);
        const std::string ftp_url = "ftp://127.0.0.1:" + std::to_string(ftp["port"].get<int>());
        report("ftp", "curl -T",
               our_second_uploads(
                   runs, [&] { check(glimbrel::upload::upload(ftp_entry, image), "ftp"); }),
               samples(runs, [&] {
                   return curl_second_transfer_ms({"--netrc-file", netrc.string(), "-T",
                                                   image_file.string(), ftp_url + "/cli.png"});
               }));

        // SFTP: sshd with key log-in.
        const auto ssh = read_json(dir / "sshd" / "server.json");
        const std::string remote = ssh["root"].get<std::string>();
        const ServerEntry sftp_entry = {{"type", "sftp"},
                                        {"host", ssh["host"]},
                                        {"port", ssh["port"]},
                                        {"username", ssh["username"]},
                                        {"key_path", ssh["keys"]["ed25519"]},
                                        {"remote_dir", remote}};
        const std::vector<std::string> sftp_login = {"-i",
                                                     ssh["keys"]["ed25519"],
                                                     "-o",
                                                     "StrictHostKeyChecking=no",
                                                     "-o",
                                                     "UserKnownHostsFile=/dev/null",
                                                     "-P",
                                                     std::to_string(ssh["port"].get<int>()),
                                                     ssh["username"].get<std::string>() +
                                                         "@127.0.0.1"};
        report("sftp", "sftp -b",
               our_second_uploads(
                   runs, [&] { check(glimbrel::upload::upload(sftp_entry, image), "sftp"); }),
               samples(runs, [&] {
                   return sftp_second_put_ms(sftp_login, dir / "sftp-batch", image_file, remote);
               }));

        // S3: the signature-checking S3 server; curl signs with SigV4 as our backend does.
        const auto s3 = read_json(dir / "s3" / "server.json");
        const ServerEntry s3_entry = {{"type", "s3"},
                                      {"endpoint_url", s3["endpoint_url"]},
                                      {"region", s3["region"]},
                                      {"bucket", s3["bucket"]},
                                      {"s3_key_id", s3["key_id"]},
                                      {"s3_key_secret", s3["key_secret"]}};
        const std::string digest =
            QCryptographicHash::hash(QByteArray::fromStdString(image), QCryptographicHash::Sha256)
                .toHex()
                .toStdString();
        report("s3", "curl SigV4",
               our_second_uploads(runs,
                                  [&] { check(glimbrel::upload::upload(s3_entry, image), "s3"); }),
               samples(runs, [&] {
                   return curl_second_transfer_ms(
                       {"--aws-sigv4", "aws:amz:" + s3["region"].get<std::string>() + ":s3",
                        "--user",
                        s3["key_id"].get<std::string>() + ":" + s3["key_secret"].get<std::string>(),
                        "-H", "x-amz-content-sha256: " + digest, "-T", image_file.string(),
                        s3["endpoint_url"].get<std::string>() + "/" +
                            s3["bucket"].get<std::string>() + "/cli.png"});
               }));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    return status;
}
