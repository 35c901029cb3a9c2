#include "service_stand_in.h"

#include "file_bytes.h"
#include "test_profile.h"

#include <httplib.h>

#include <atomic>
#include <stdexcept>

namespace glimbrel::test {

// A port of 0 means none was asked for, and start() then leaves the choice to the server. The
// counter gives each instance in this process its own directory, service-files-0, then
// service-files-1.
ServiceStandIn::ServiceStandIn(Options options)
    : options_(std::move(options)), port_(options_.port.value_or(0)) {
    static std::atomic<int> counter = 0;
    files_dir_ = scratch_dir("service-files-" + std::to_string(counter++));
    start();
}

ServiceStandIn::~ServiceStandIn() {
    stop();
}

std::string ServiceStandIn::base_url() const {
    return std::string(options_.cert.empty() ? "http" : "https") +
           "://127.0.0.1:" + std::to_string(port_);
}

// After the first start port_ holds the reported port, so a restart asks for the same one and
// addresses from base_url() still hold. The files directory is also kept.
void ServiceStandIn::start() {
    QStringList arguments{"--files", QString::fromStdString(files_dir_.string())};
    if (port_)
        arguments << "--port" << QString::number(port_);
    if (!options_.cert.empty())
        arguments << "--cert" << QString::fromStdString(options_.cert.string()) << "--key"
                  << QString::fromStdString(options_.key.string());
    if (options_.upload_key)
        arguments << "--upload-key" << QString::fromStdString(*options_.upload_key);
    if (options_.device_interval)
        arguments << "--device-interval" << QString::number(*options_.device_interval);
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(GLIMBREL_SERVICE_BINARY, arguments);
    if (!process_->waitForStarted(5000))
        throw std::runtime_error("the service stand-in did not start");
    // Output may arrive in pieces, so this waits until a whole line is there. The 5 seconds apply
    // to each wait, not to the total.
    while (!process_->canReadLine()) {
        if (!process_->waitForReadyRead(5000))
            throw std::runtime_error("the service stand-in did not report its port");
    }
    const QByteArray line = process_->readLine().trimmed();
    if (!line.startsWith("PORT "))
        throw std::runtime_error("the service stand-in said: " + line.toStdString());
    // The number follows the five characters of "PORT ", so "PORT 40123" gives 40123.
    port_ = line.mid(5).toInt();
}

void ServiceStandIn::stop() {
    if (!process_)
        return;
    process_->kill();
    // Waiting for the exit matters before a restart, since the old process holds the port until it
    // is gone.
    process_->waitForFinished(5000);
    process_.reset();
}

// Gives the parsed JSON answer, so even a control call whose result is ignored must be answered
// with status 200 and valid JSON. The body is not sent with GET.
nlohmann::json ServiceStandIn::call(const std::string& method, const std::string& path,
                                    const std::string& body) const {
    // The control calls go around the program's own network code on purpose.
    std::unique_ptr<httplib::ClientImpl> client;
    if (options_.cert.empty()) {
        client = std::make_unique<httplib::ClientImpl>("127.0.0.1", port_);
    } else {
        auto tls = std::make_unique<httplib::SSLClient>("127.0.0.1", port_);
        // The client checks the server's certificate against this issuer.
        tls->set_ca_cert_path(options_.ca.string());
        client = std::move(tls);
    }
    auto answer =
        method == "GET" ? client->Get(path) : client->Post(path, body, "application/json");
    if (!answer)
        throw std::runtime_error("the service stand-in did not answer " + path);
    if (answer->status != 200)
        throw std::runtime_error("the service stand-in refused " + path + ": " + body + " -> " +
                                 answer->body);
    return nlohmann::json::parse(answer->body);
}

void ServiceStandIn::script(const std::string& path, const nlohmann::json& answers) {
    call("POST", "/_control/script", nlohmann::json{{"path", path}, {"answers", answers}}.dump());
}

nlohmann::json ServiceStandIn::requests(const std::string& path) const {
    // Encoding keeps characters such as & inside the path value instead of starting another query
    // parameter.
    return call("GET", "/_control/requests?path=" + httplib::detail::encode_query_param(path));
}

void ServiceStandIn::set_release(const nlohmann::json& manifest) {
    call("POST", "/_control/release", manifest.dump());
}

std::string ServiceStandIn::publish_download(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(files_dir_ / "download");
    write_file(files_dir_ / "download" / name, bytes);
    // The name goes into the address unencoded, so it has to work both as a file name and as a URL
    // path segment.
    return base_url() + "/download/" + name;
}

std::string ServiceStandIn::issue_token() {
    return call("POST", "/_control/token")["token"].get<std::string>();
}

void ServiceStandIn::reset() {
    call("POST", "/_control/reset");
}

} // namespace glimbrel::test
