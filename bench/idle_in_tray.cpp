// The real program's memory while it sits in the tray after start-up, as a system monitor
// reads it from /proc/PID/smaps: resident size (RSS), proportional share (PSS), private
// anonymous memory and the number of shared libraries mapped. Needs a desktop session with a
// secret service and a tray host, as the test session gives:
//   scripts/test-session.sh build/bench/bench_idle_in_tray [--runs N] [PROGRAM...]
// (on 2 cores: taskset -c 0,1 before it). Two states, each over several starts of a new
// process: signed out with no account cached, then signed in with a token in the session's
// secret service. The service is the HTTPS stand-in of the tests, so the start-up update
// check and account sync meet a real TLS server; the report says in how many starts the
// release manifest had been fetched by the time of the measurement. The first start is its own
// figure; the rest give median, min and max. Arguments name builds to compare (default: this build)
// or another tray program; their runs alternate, so that each meets the same load, and every
// program is measured the same time after its start. The mappings that hold most resident
// pages are listed for the last run of each state.
#include "account/account_cache.h"
#include "account/token_store.h"
#include "bench_desktop.h"
#include "bench_program.h"
#include "service_stand_in.h"
#include "test_certificates.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int IDLE_MS = 10000;
constexpr int SHOWN_MAPPINGS = 14;

struct Mapping {
    double rss_mb = 0, pss_mb = 0;
};

struct Sample {
    double rss = -1, pss = -1, anonymous = -1, libraries = -1;
    bool checked = false;                   // the release manifest was fetched
    std::map<std::string, Mapping> by_file; // "[anonymous]" for memory of no file
};

double kb_field(const QByteArray& line) {
    return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble() / 1024;
}

Sample read_smaps(qint64 pid) {
    Sample sample;
    QFile file(QString("/proc/%1/smaps").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return sample;
    sample.rss = sample.pss = sample.anonymous = 0;
    std::set<std::string> libraries;
    std::string current;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // A mapping's header starts with its address range; its fields follow.
        if (!std::isupper(static_cast<unsigned char>(line[0]))) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            current = parts.size() >= 6 ? parts[5].toStdString() : "[anonymous]";
            if (current.find(".so") != std::string::npos)
                libraries.insert(current);
        } else if (line.startsWith("Rss:")) {
            sample.by_file[current].rss_mb += kb_field(line);
            sample.rss += kb_field(line);
        } else if (line.startsWith("Pss:")) {
            sample.by_file[current].pss_mb += kb_field(line);
            sample.pss += kb_field(line);
        } else if (line.startsWith("Anonymous:")) {
            sample.anonymous += kb_field(line);
        }
    }
    sample.libraries = double(libraries.size());
    return sample;
}

// One start: measured IDLE_MS after the exec, then ended.
Sample idle_once(const QString& program, glimbrel::test::ServiceStandIn& service) {
    const std::size_t checks_before = service.requests("/api/releases/latest").size();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {});
    if (!process.waitForStarted(5000))
        return {};
    QThread::msleep(IDLE_MS);
    Sample sample = read_smaps(process.processId());
    sample.checked = service.requests("/api/releases/latest").size() > checks_before;
    bench::end_program(process);
    return sample;
}

void report(const char* what, const std::vector<Sample>& runs, double Sample::*field,
            const char* unit) {
    std::vector<double> values;
    for (const Sample& sample : runs)
        values.push_back(sample.*field);
    bench::print_runs(what, values, unit);
}

void list_mappings(const Sample& sample) {
    std::vector<std::pair<std::string, Mapping>> files(sample.by_file.begin(),
                                                       sample.by_file.end());
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.second.rss_mb > b.second.rss_mb; });
    std::printf("  largest resident mappings of the last run (RSS / PSS MB):\n");
    for (std::size_t i = 0; i < files.size() && i < SHOWN_MAPPINGS; ++i)
        std::printf("    %5.2f / %5.2f  %s\n", files[i].second.rss_mb, files[i].second.pss_mb,
                    files[i].first.c_str());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList programs = app.arguments().mid(1);
    int runs = 6;
    if (programs.size() >= 2 && programs[0] == "--runs") {
        runs = std::max(2, programs[1].toInt());
        programs = programs.mid(2);
    }
    if (programs.isEmpty())
        programs << GLIMBREL_BINARY;
    const bench::ProgramProfile profile;

    QTemporaryDir certificates_dir;
    const auto certificates =
        glimbrel::test::make_test_certificates(certificates_dir.path().toStdString());
    glimbrel::test::ServiceStandIn::Options options;
    options.cert = certificates.cert;
    options.key = certificates.key;
    options.ca = certificates.ca;
    glimbrel::test::ServiceStandIn service(options);
    qputenv("GLIMBREL_API_BASE", service.base_url().c_str());
    qputenv("GLIMBREL_CA_BUNDLE", certificates.ca.string().c_str());
    service.set_release({{"linux", {{"version", "0.0.1"}}}, {"windows", {{"version", "0.0.1"}}}});

    glimbrel::account::clear_token();
    glimbrel::account::clear_account();
    for (const char* state : {"signed out, no account cached", "signed in, token stored"}) {
        if (std::string(state).rfind("signed in", 0) == 0) {
            if (!glimbrel::account::save_token(service.issue_token())) {
                std::fprintf(stderr, "the token could not be stored\n");
                return 1;
            }
            glimbrel::account::save_account({{"email", "user@example.com"}, {"tier", "pro"}});
        }
        std::vector<std::vector<Sample>> samples(programs.size());
        for (int i = 0; i < runs; ++i)
            for (qsizetype p = 0; p < programs.size(); ++p) {
                samples[p].push_back(idle_once(programs[p], service));
                if (samples[p].back().rss < 0) {
                    std::fprintf(stderr, "%s, run %d: not measured\n", qPrintable(programs[p]),
                                 i + 1);
                    return 1;
                }
            }
        std::printf("%s, %d s after the start\n", state, IDLE_MS / 1000);
        for (qsizetype p = 0; p < programs.size(); ++p) {
            std::printf(" %s\n", qPrintable(programs[p]));
            report("RSS      ", samples[p], &Sample::rss, "MB");
            report("PSS      ", samples[p], &Sample::pss, "MB");
            report("anonymous", samples[p], &Sample::anonymous, "MB");
            report("libraries", samples[p], &Sample::libraries, "");
            const auto checked = std::count_if(samples[p].begin(), samples[p].end(),
                                               [](const Sample& s) { return s.checked; });
            std::printf("  update check seen in %ld of %d starts\n", long(checked), runs);
            list_mappings(samples[p].back());
        }
    }
    glimbrel::account::clear_token();
    glimbrel::account::clear_account();
    std::printf("goals: RSS <= 30 MB, PSS <= 13.2 MB\n");
    return 0;
}
