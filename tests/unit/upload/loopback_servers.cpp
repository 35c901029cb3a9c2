/*
 * Finds the servers that the test fixtures started, builds test entries and images, and looks at
 * live TCP connections through the ss program. The connection queries build on each other:
 * run_program runs ss, sockets parses its lines, connections_of keeps those of one process, and
 * server_ends_of looks up the same connections from the server's side. Nothing is kept between
 * calls, so a query shows the connections of that moment only.
 */
#include "loopback_servers.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace glimbrel::test {

nlohmann::json loopback_server(const std::string& name) {
    const char* base = std::getenv("GLIMBREL_TEST_SERVERS");
    if (!base)
        throw std::runtime_error("GLIMBREL_TEST_SERVERS is not set; run through ctest");
    const auto file = std::filesystem::path(base) / name / "server.json";
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("no " + file.string() + ": did the fixture " + name + " start?");
    return nlohmann::json::parse(in);
}

// Works on its own copy, so the caller's entry stays as it was. Only top-level keys are merged: an
// object given for "headers" replaces the old headers whole.
nlohmann::ordered_json with_changes(nlohmann::ordered_json entry, const std::string& changes) {
    const auto parsed = nlohmann::ordered_json::parse(changes);
    for (const auto& [key, value] : parsed.items()) {
        if (value.is_null())
            entry.erase(key);
        else
            entry[key] = value;
    }
    return entry;
}

std::string sample_image(const std::string& ext) {
    QImage image(96, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 3));
    painter.drawLine(0, 0, 95, 63);
    painter.drawEllipse(20, 10, 40, 30);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, ext == "png" ? "PNG" : "JPEG");
    return bytes.toStdString();
}

// A file that can't be opened reads as an empty string, not as an error.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments) {
    QStringList list;
    for (const auto& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess process;
    process.start(QString::fromStdString(program), list);
    ProgramRun run;
    // Also false when the program could not be started. The exit code then stays -1, and a program
    // still running is killed as `process` is destroyed.
    if (!process.waitForFinished(60000)) {
        run.errors = "did not finish: " + process.errorString().toStdString();
        return run;
    }
    // The exit code means nothing after a crash, so a crash gives -1 too.
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput().toStdString();
    run.errors = process.readAllStandardError().toStdString();
    return run;
}

namespace {

struct Socket {
    int local_port = 0;
    int peer_port = 0;
    std::vector<int> pids;
};

// Cuts at the last colon, so that an IPv6 address works as well: "[::1]:2121" gives 2121.
int port_of(const std::string& address) {
    return std::atoi(address.substr(address.rfind(':') + 1).c_str());
}

// Established TCP sockets on loopback with `side` ("sport" or "dport") equal to `port`.
std::vector<Socket> sockets(const char* side, int port) {
    // With a single state asked for, ss leaves out its state column, so a line begins with the two
    // queue sizes.
    const auto run =
        run_program("ss", {"-Htnp", "state", "established",
                           "( " + std::string(side) + " = :" + std::to_string(port) + " )"});
    if (run.exit_code != 0)
        throw std::runtime_error("ss failed: " + run.errors);
    std::vector<Socket> found;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string receive_queue, send_queue, local, peer;
        fields >> receive_queue >> send_queue >> local >> peer;
        Socket socket{port_of(local), port_of(peer), {}};
        // A socket shared by several processes lists them all: "pid=12,fd=3" and "pid=13,fd=3" on
        // one line give 12 and 13.
        for (auto at = line.find("pid="); at != std::string::npos; at = line.find("pid=", at + 4))
            socket.pids.push_back(std::atoi(line.c_str() + at + 4));
        found.push_back(socket);
    }
    return found;
}

} // namespace

std::vector<int> connections_of(int pid, int port) {
    std::vector<int> ports;
    for (const auto& socket : sockets("dport", port))
        if (std::find(socket.pids.begin(), socket.pids.end(), pid) != socket.pids.end())
            ports.push_back(socket.local_port);
    std::sort(ports.begin(), ports.end());
    return ports;
}

// A connection shows up twice on loopback with its ports swapped: the client's 40000 to 2121 is
// the server's 2121 to 40000. So the server's peer port is matched against our local ports.
std::vector<int> server_ends_of(int pid, int port) {
    const auto ours = connections_of(pid, port);
    std::vector<int> pids;
    for (const auto& socket : sockets("sport", port))
        if (std::find(ours.begin(), ours.end(), socket.peer_port) != ours.end())
            pids.insert(pids.end(), socket.pids.begin(), socket.pids.end());
    return pids;
}

} // namespace glimbrel::test
