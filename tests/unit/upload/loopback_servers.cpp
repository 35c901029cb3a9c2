#include "loopback_servers.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProcess>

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
    if (!process.waitForFinished(60000)) {
        run.errors = "did not finish: " + process.errorString().toStdString();
        return run;
    }
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput().toStdString();
    run.errors = process.readAllStandardError().toStdString();
    return run;
}

} // namespace glimbrel::test
