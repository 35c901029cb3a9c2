// The rules of the diagnostics snapshot, section by section, against the service stand-in.
#include "core/logging.h"
#include "core/settings.h"
#include "support/diagnostics.h"
#include "support/log_reading.h"
#include "support/redaction.h"

#include "file_bytes.h"
#include "service_session.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <thread>
#include <vector>

using namespace glimbrel;
using support::Payload;

// Makes the ordered JSON type known to Qt's meta-type system. The sanitiser table holds whole JSON
// documents in its columns, and addColumn and QFETCH work only on declared types.
Q_DECLARE_METATYPE(nlohmann::ordered_json)

#define QCOMPARE_JSON(actual, expected)                                                            \
    QCOMPARE(QString::fromStdString(Payload(actual).dump()),                                       \
             QString::fromStdString(Payload(expected).dump()))

namespace {

// Asked afresh on each call, so the settings code is not consulted while static objects are still
// being set up.
std::filesystem::path log_file() {
    return settings::user_dir() / log::LOG_FILE_NAME;
}

// `count` lines of exactly 100 bytes: "line 000000" padded with dots, then a line break.
std::string numbered_lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string line = QString("line %1 ").arg(i, 6, 10, QChar('0')).toStdString();
        line.resize(99, '.');
        text += line + "\n";
    }
    return text;
}

// The lines are joined without a final line break, so a caller that appends another record has to
// add "\n" itself. Each line ends in its index, from 0 up to count - 1.
QString joined_lines(const QString& prefix, int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString("%1 %2").arg(prefix).arg(i);
    return lines.join('\n');
}

// The time stamp that opens a log record here, with its trailing space. Lines in the tables that
// lack it are continuation lines of the record above them.
const QString STAMP = "2026-01-31 12:00:00 ";

} // namespace

class TestDiagnostics : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceSession> session;

    // Reads the value through a complete snapshot, as a report would carry it. Counts from earlier
    // tests are included, so callers take a reading before and after and compare the two.
    long long counter(const char* name) {
        return support::collect_all()["session"][name].get<long long>();
    }

  private slots:
    // The masking tests expect "quillbert" to be the current user's name, so it is set before the
    // session starts and must hold for the whole run.
    void initTestCase() {
        qputenv("USERNAME", "quillbert");
        session = std::make_unique<ServiceSession>();
    }
    // Runs before each test function, and before each row of a table. Removing a log file that
    // does not exist is no error, so tests that never write one need no special case.
    void init() {
        session->service.reset();
        std::filesystem::remove(log_file());
    }

    void log_tail_data() {
        QTest::addColumn<int>("prefix");    // bytes of a first line before the numbered ones
        QTest::addColumn<int>("lines");     // of numbered_lines
        QTest::addColumn<int>("suffix");    // bytes of a last line after them
        QTest::addColumn<QString>("first"); // the tail's first line begins so
        QTest::addColumn<int>("size");
        // 300 000 bytes: the cut at 37 856 falls inside line 378, so 379 begins the tail.
        QTest::newRow("300 000 bytes") << 0 << 3000 << 0 << "line 000379" << 262100;
        // 10 lines of 100 bytes lie far below the window, so nothing is cut and the first line has
        // to survive.
        QTest::newRow("small file, whole") << 0 << 10 << 0 << "line 000000" << 1000;
        // The cut falls exactly on the start of line 0, which still counts as cut.
        QTest::newRow("cut on a line start") << 100 << 2621 << 44 << "line 000001" << 262044;
    }
    // Writes the file as prefix line, numbered lines and suffix line, then checks both where the
    // tail begins and how long it is. For the last row the file has 100 + 262 100 + 44 = 262 244
    // bytes, the cut is at byte 100, and the tail starts at byte 200, leaving 262 044.
    void log_tail() {
        QFETCH(int, prefix);
        QFETCH(int, lines);
        QFETCH(int, suffix);
        QFETCH(QString, first);
        QFETCH(int, size);
        // `bytes` includes the line break, so 44 gives 43 letters and "\n". Zero must give no line
        // at all; without that case, bytes - 1 would turn into a huge unsigned length and the
        // string constructor would throw.
        auto line_of = [](int bytes) {
            return bytes ? std::string(bytes - 1, 'x') + "\n" : std::string();
        };
        test::write_file(log_file(), line_of(prefix) + numbered_lines(lines) + line_of(suffix));
        const std::string tail = support::read_log_tail(log_file());
        // On failure the message shows the first 40 characters of the tail, enough to see which
        // numbered line it began with.
        QVERIFY2(QString::fromStdString(tail).startsWith(first), tail.substr(0, 40).c_str());
        QCOMPARE(int(tail.size()), size);
    }

    // The bytes FF and FE cannot occur in UTF-8. Each one is expected as a replacement character
    // of its own, while the valid text around them and the line break stay as they are.
    void log_tail_is_utf8_with_the_user_masked() {
        test::write_file(log_file(), "2026-01-31 12:00:00 WARNING glimbrel: open "
                                     "/home/quillbert/shot.png failed \xff\xfe\n");
        const std::string tail = support::read_log_tail(log_file());
        QCOMPARE(QString::fromStdString(tail),
                 QString::fromUtf8("2026-01-31 12:00:00 WARNING glimbrel: open "
                                   "/home/<user>/shot.png failed \uFFFD\uFFFD\n"));
    }

    // init has just removed the log. The snapshot must still carry the keys with empty values of
    // their usual types, an empty string, an empty array and zero, so a reader need not handle a
    // null or an absent key.
    void without_a_log_file() {
        const Payload payload = support::collect_all();
        QCOMPARE_JSON(payload["log_tail"], Payload(""));
        QCOMPARE_JSON(payload["exceptions"], Payload::array());
        QCOMPARE_JSON(payload["app"]["log_size_bytes"], Payload(0));
    }

    // Each row gives a log, the number of blocks expected in it, and a measure of the first block.
    // When first_chars is -1 the block's lines are counted; otherwise its characters are, and
    // first_lines is not looked at.
    void error_blocks_data() {
        QTest::addColumn<QString>("log");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("first_lines"); // lines of the first block
        QTest::addColumn<int>("first_chars"); // its length, -1 when any
        // One heading and 59 frames make 60 lines, of which a block keeps 40.
        QTest::newRow("60-line traceback")
            << "Traceback (most recent call last):\n" + joined_lines("  frame", 59) << 1 << 40
            << -1;
        // The first block is its heading and five "at" lines, so six lines. The second stamped
        // CRITICAL record both closes it and opens the next, and the WARNING record closes that
        // one, giving two blocks.
        QTest::newRow("ends at the next record, which starts the next block")
            << STAMP + "CRITICAL glimbrel: Unhandled exception:\n" + joined_lines("  at", 5) +
                   "\n" + STAMP + "CRITICAL glimbrel: Unhandled exception:\n  at x\n" + STAMP +
                   "WARNING glimbrel: later"
            << 2 << 6 << -1;
        // The last line has no stamp, but it follows a WARNING record and so belongs to that
        // record. It must neither lengthen the closed block nor open a new one. The first block
        // keeps its heading and "  detail".
        QTest::newRow("an ordinary record ends it")
            << STAMP + "ERROR glimbrel: Unhandled exception in a handler\n  detail\n" + STAMP +
                   "WARNING glimbrel: fine\n  not part of a block"
            << 1 << 2 << -1;
        // Each line is a stamped CRITICAL record of its own, so there are 25 one-line blocks
        // before the limit of 20 applies.
        QTest::newRow("25 blocks, first 20 reported")
            << joined_lines(STAMP + "CRITICAL glimbrel: failure", 25) << 20 << 1 << -1;
        // The text has 11 + 2000 + 1 + 2000 = 4012 characters. The accented letter takes two bytes
        // in UTF-8, so a limit applied to bytes would leave far fewer than 3000 characters and
        // fail the row.
        QTest::newRow("cut to 3000 characters")
            << "Traceback:\n" + QString(2000, QChar(0x00e9)) + "\n" + QString(2000, 'y') << 1 << 3
            << 3000;
        // The level ERROR alone does not start a block: the second record has that level but
        // mentions no unhandled exception, so the count is 0.
        QTest::newRow("nothing to report")
            << STAMP + "WARNING glimbrel: all well\n" + STAMP + "ERROR glimbrel.canvas: a slip" << 0
            << 0 << -1;
    }
    void error_blocks() {
        QFETCH(QString, log);
        QFETCH(int, blocks);
        QFETCH(int, first_lines);
        QFETCH(int, first_chars);
        const Payload found = support::find_error_blocks(log.toStdString());
        QCOMPARE(int(found.size()), blocks);
        // With no blocks expected there is no found[0] to read, so the test ends here.
        if (blocks == 0)
            return;
        // Lengths are taken from toUcs4, which counts code points, and not from the UTF-8 string,
        // whose size is in bytes.
        const QString first = QString::fromStdString(found[0].get<std::string>());
        if (first_chars < 0)
            QCOMPARE(int(first.split('\n').size()), first_lines);
        else
            QCOMPARE(int(first.toUcs4().size()), first_chars);
    }

    // Ties the parts together: collect_all must look for blocks in the log it reads, and the block
    // it reports must have the user name masked. The line break before the next record is not part
    // of the block.
    void error_blocks_come_from_the_log_tail() {
        test::write_file(log_file(), (STAMP +
                                      "CRITICAL glimbrel: Unhandled exception:\n"
                                      "  File /home/quillbert/x.cpp\n" +
                                      STAMP + "WARNING glimbrel: ok\n")
                                         .toStdString());
        const Payload payload = support::collect_all();
        QCOMPARE(payload["exceptions"].size(), std::size_t(1));
        QCOMPARE_JSON(payload["exceptions"][0],
                      Payload((STAMP + "CRITICAL glimbrel: Unhandled exception:\n"
                                       "  File /home/<user>/x.cpp")
                                  .toStdString()));
        // The size reported is that of the file on disk and not of the masked text, which is three
        // bytes shorter here because "<user>" replaces the nine letters of the name.
        QCOMPARE(payload["app"]["log_size_bytes"].get<long long>(),
                 (long long)std::filesystem::file_size(log_file()));
    }

    // Each row pairs a settings document with the form in which it may leave the machine. Keys and
    // structure are the same on both sides; only values differ.
    void sanitiser_data() {
        QTest::addColumn<Payload>("settings");
        QTest::addColumn<Payload>("sent");
        // An empty password stays empty, so a reader of the report can tell a password that was
        // never set from one that was hidden.
        QTest::newRow("password set and empty")
            << Payload{{"upload_servers", {{{"password", "hunter22"}}, {{"password", ""}}}}}
            << Payload{{"upload_servers", {{{"password", "<redacted>"}}, {{"password", ""}}}}};
        // X-Upload-Key is replaced even when it is empty, whereas Accept, also empty, is left
        // alone. X-Custom shows that a header with an unremarkable name is still hidden once it
        // has a value.
        QTest::newRow("key headers always, other headers when set")
            << Payload{{"headers",
                        {{"X-Upload-Key", ""},
                         {"Authorization", "Bearer a"},
                         {"X-Custom", "v"},
                         {"Accept", ""}}}}
            << Payload{{"headers",
                        {{"X-Upload-Key", "<redacted>"},
                         {"Authorization", "<redacted>"},
                         {"X-Custom", "<redacted>"},
                         {"Accept", ""}}}};
        // Secrets are found below the top level, in an object and in the headers of a server
        // entry. The dashboard's address carries no user, query or fragment, so it passes
        // unchanged, as does the id.
        QTest::newRow("self-hosted dashboard")
            << Payload{{"self_host_dashboard", {{"url", "https://d.example"}, {"api_key", "k1"}}},
                       {"upload_servers",
                        {{{"id", "self_host"}, {"headers", {{"X-Dashboard-Key", "k1"}}}}}}}
            << Payload{{"self_host_dashboard",
                        {{"url", "https://d.example"}, {"api_key", "<redacted>"}}},
                       {"upload_servers",
                        {{{"id", "self_host"}, {"headers", {{"X-Dashboard-Key", "<redacted>"}}}}}}};
        // The key secret is hidden but s3_key_id is not, so a name that merely contains "key" is
        // not enough to hide a value.
        QTest::newRow("s3 secret and auth header")
            << Payload{{"s3_key_secret", "s"}, {"auth_header", "Basic x"}, {"s3_key_id", "AKIA"}}
            << Payload{{"s3_key_secret", "<redacted>"},
                       {"auth_header", "<redacted>"},
                       {"s3_key_id", "AKIA"}};
        // service_token and client_secret follow from the words in their names. The empty one
        // stays empty, and the number keeps its type and value.
        QTest::newRow("keys naming a token or secret")
            << Payload{{"service_token", "t"}, {"client_secret", ""}, {"jpeg_quality", 92}}
            << Payload{
                   {"service_token", "<redacted>"}, {"client_secret", ""}, {"jpeg_quality", 92}};
        // The part before "@" becomes one marker, whether it holds user and password or a user
        // alone. In the query, "apikey=k3y" keeps its name and loses its value, while "raw" has no
        // "=" and is replaced whole, as is the fragment. The address inside a list gets the same
        // treatment.
        QTest::newRow("user, password and query values of addresses")
            << Payload{{"upload_url", "https://al:pw@up.example/u?apikey=k3y&raw#tok"},
                       {"list", {"sftp://al@h/x"}}}
            << Payload{{"upload_url",
                        "https://<redacted>@up.example/u?apikey=<redacted>&<redacted>#<redacted>"},
                       {"list", {"sftp://<redacted>@h/x"}}};
        // Numbers, null and ordinary strings must come back with their types intact, and
        // "Ctrl+Alt+5" must not be mistaken for something to hide.
        QTest::newRow("everything else unchanged")
            << Payload{{"hotkeys", {{"region", "Ctrl+Alt+5"}}}, {"list", {1, "two", nullptr}}}
            << Payload{{"hotkeys", {{"region", "Ctrl+Alt+5"}}}, {"list", {1, "two", nullptr}}};
    }
    // Comparing the dumped text also compares the order of the keys, because the ordered JSON type
    // writes them in insertion order.
    void sanitiser() {
        QFETCH(Payload, settings);
        QFETCH(Payload, sent);
        QCOMPARE(QString::fromStdString(support::sanitize_settings(settings).dump()),
                 QString::fromStdString(sent.dump()));
    }

    // Free log text has no structure to go by, so each row shows where a value starts and where it
    // ends. What stands around the value has to survive, so that the log stays readable.
    void token_like_log_text_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("sent");
        // The scheme word stays and the value ends at the next space, so " to x" is kept.
        QTest::newRow("bearer") << "sent Authorization: Bearer abc.def-123 to x"
                                << "sent Authorization: Bearer <redacted> to x";
        // The value ends at "&", which keeps the next parameter out of the replacement.
        QTest::newRow("query token") << "GET /x?token=abc123&page=2"
                                     << "GET /x?token=<redacted>&page=2";
        // The quotes around the value stay, so the line is still valid JSON afterwards, and the
        // number beside it is untouched.
        QTest::newRow("json key") << R"({"api_key": "s3cr3t", "n": 1})"
                                  << R"({"api_key": "<redacted>", "n": 1})";
        QTest::newRow("header") << "X-Upload-Key: AbCdEf"
                                << "X-Upload-Key: <redacted>";
        QTest::newRow("plain text") << "hotkey Ctrl+Alt+5 registered"
                                    << "hotkey Ctrl+Alt+5 registered";
        // "monkey" ends in "key" and "keyboard" begins with it. Neither is a name for a secret, so
        // both numbers stay.
        QTest::newRow("names that only end in a word") << "monkey=1 keyboard: 2"
                                                       << "monkey=1 keyboard: 2";
        // Quotes may surround the name as well as the value, with spaces around "=". The closing
        // quote ends the value and is kept.
        QTest::newRow("quoted name, basic scheme") << "'password' = 'Basic dXNlcg==' ok"
                                                   << "'password' = 'Basic <redacted>' ok";
        // Words of any length, as a failed install of a hostile version leaves in the log.
        const QString zeros(300000, '0');
        // Nothing here is to be replaced, but the long word still has to be gone through. A
        // matcher that recursed for each character could run out of stack on it, and one that
        // retried from every position could take far too long.
        QTest::newRow("a 300 000-character word") << "version 3." + zeros << "version 3." + zeros;
        // The name is recognised by its ending, which comes 300 000 characters after its start,
        // and the whole of that name has to be kept.
        QTest::newRow("a 300 000-character name") << "a_" + zeros + "_token=x"
                                                  << "a_" + zeros + "_token=<redacted>";
        // Two long values in one line, one after a name and one after a scheme word, each shrink
        // to a single marker.
        QTest::newRow("a 300 000-character value")
            << "key=" + zeros + " Bearer " + zeros << "key=<redacted> Bearer <redacted>";
    }
    void token_like_log_text() {
        QFETCH(QString, line);
        QFETCH(QString, sent);
        QCOMPARE(QString::fromStdString(support::redact_token_text(line.toStdString())), sent);
    }

    // Text beyond the bound is left out, and with it the start of a secret cut in two.
    void scrubbed_texts_are_bounded() {
        // The secret has 14 characters. It appears once whole near the start and once across the
        // bound.
        const std::string secret = "CUTSECRET-2231";
        std::string text = "head CUTSECRET-2231 ";
        // The filler brings the text to six characters short of the bound, so "CUTSEC" lies inside
        // it and "RET-2231" outside. Replacing whole secrets after the cut would miss those six
        // characters.
        text += std::string(4 * support::LOG_TAIL_BYTES - text.size() - 6, 'x') + secret;
        // Makes the text 7 * LOG_TAIL_BYTES + 8 bytes long: 8 is the part of the secret beyond the
        // bound. The note must therefore report 3 * LOG_TAIL_BYTES + 8 bytes left out.
        text += std::string(3 * support::LOG_TAIL_BYTES, 'y');
        Payload payload = {{"log_tail", text}, {"name", "/home/quillbert/" + secret}};
        // Changes the payload in place. The short "name" goes through the same call and gets no
        // note.
        support::scrub_strings(payload, {secret});
        const std::string scrubbed = payload["log_tail"];
        // rfind with position 0 tries only the start of the string, so this is a test for a
        // prefix.
        QVERIFY(scrubbed.rfind("head <redacted> xxx", 0) == 0);
        QVERIFY(scrubbed.find("CUTSEC") == std::string::npos);
        // Looks for two letters because the note itself contains one "y", in "bytes".
        QVERIFY(scrubbed.find("yy") == std::string::npos);
        const std::string note = " [" +
                                 std::to_string(text.size() - (4 * support::LOG_TAIL_BYTES)) +
                                 " more bytes left out]";
        QVERIFY(scrubbed.size() < 4 * support::LOG_TAIL_BYTES + note.size());
        QCOMPARE(QString::fromStdString(scrubbed.substr(scrubbed.size() - note.size())),
                 QString::fromStdString(note));
        // The user name and the listed secret are both replaced within one string.
        QCOMPARE(QString::fromStdString(payload["name"]), QString("/home/<user>/<redacted>"));
    }

    // The expected values are the first 16 hexadecimal digits, that is eight bytes, of the SHA-256
    // of the text.
    void hash16_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hash");
        QTest::newRow("empty") << ""
                               << "e3b0c44298fc1c14";
        QTest::newRow("abc") << "abc"
                             << "ba7816bf8f01cfea";
        // The letter is one QString character but two bytes in UTF-8, C3 A9, and the hash is taken
        // over those bytes.
        QTest::newRow("non-ASCII as UTF-8") << QString::fromUtf8("é") << "4a99557e4033c353";
    }
    void hash16() {
        QFETCH(QString, text);
        QFETCH(QString, hash);
        QCOMPARE(QString::fromStdString(support::_hash16(text.toStdString())), hash);
    }

    // The name is masked only where it is a whole folder name in a path. The rows take the
    // neighbours one by one: either kind of separator, more letters, the end of the text, and
    // plain words around it.
    void mask_username_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("posix path") << "/home/quillbert/Desktop"
                                    << "/home/<user>/Desktop";
        QTest::newRow("windows path") << R"(C:\Users\quillbert\AppData)"
                                      << R"(C:\Users\<user>\AppData)";
        // "quillberta" starts with the user's name but is another folder, so the match has to stop
        // at a separator or at the end of the text.
        QTest::newRow("longer folder name") << "/home/quillberta/x"
                                            << "/home/quillberta/x";
        QTest::newRow("other case") << "/home/Quillbert/x"
                                    << "/home/Quillbert/x";
        QTest::newRow("path ends with the name") << "HOME=/home/quillbert"
                                                 << "HOME=/home/<user>";
        // The first name has a slash after it but none before it, and the second has a space
        // before it. Both stay, since neither follows a separator.
        QTest::newRow("in a sentence, not a path") << "quillbert/x by quillbert"
                                                   << "quillbert/x by quillbert";
        QTest::newRow("twice") << "/home/quillbert/a:/home/quillbert/b"
                               << "/home/<user>/a:/home/<user>/b";
    }
    void mask_username() {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(QString::fromStdString(support::_mask_username(text.toStdString())), masked);
    }

    void mask_username_falls_back_to_user() {
        qunsetenv("USERNAME");
        qputenv("USER", "pell");
        const QString masked = QString::fromStdString(support::_mask_username("/home/pell/x"));
        // Put back before the comparison: a failing QCOMPARE returns at once, and the later tests
        // would then run without the name they expect to see masked.
        qputenv("USERNAME", "quillbert");
        QCOMPARE(masked, QString("/home/<user>/x"));
    }

    // Checks that a count rises by the amount given and that another counter does not move with
    // it, then that calls from several threads all count.
    void mark_event_counts() {
        const long long captures = counter("captures");
        const long long hotkeys = counter("hotkey_triggers");
        support::mark_event("captures", 2);
        support::mark_event("screenshots_taken");
        QCOMPARE(counter("captures"), captures + 2);
        QCOMPARE(counter("hotkey_triggers"), hotkeys);

        const long long uploads = counter("uploads_success");
        // Eight threads of 1000 calls must add exactly 8000. If two threads could read the same
        // old value and each write it back plus one, the total would come out lower.
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([] {
                for (int i = 0; i < 1000; ++i)
                    support::mark_event("uploads_success");
            });
        // All threads are joined before the counter is read. Destroying a thread that is still
        // joinable would also end the program.
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(counter("uploads_success"), uploads + 8000);
    }

    void sections_in_order() {
        const Payload payload = support::collect_all();
        QStringList keys;
        for (const auto& [key, value] : payload.items())
            keys << QString::fromStdString(key);
        // The comparison is exact, so adding, dropping or moving a section means changing this
        // list too. It works because the ordered JSON type keeps insertion order.
        QCOMPARE(keys, QStringList({"submitted_at", "system", "os", "windows", "display", "cpp",
                                    "qt", "installed_packages", "app", "network", "env", "session",
                                    "log_tail", "exceptions"}));
        // Local time with six digits of fraction and a numeric offset, as in
        // 2026-01-31T12:00:00.123456+01:00. A trailing "Z" would not match.
        const QRegularExpression local_time(
            R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}[+-]\d\d:\d\d$)");
        QVERIFY(local_time.match(QString::fromStdString(payload["submitted_at"])).hasMatch());
        QVERIFY(
            local_time.match(QString::fromStdString(payload["session"]["started_at"])).hasMatch());
        QVERIFY(payload["session"]["uptime_seconds"].get<double>() >= 0);
        // The key stays on other systems too, with an empty object as its value.
        QCOMPARE_JSON(payload["windows"], Payload::object());
    }

    // The expected values tie this test to a 64-bit Linux build made with GCC. Figures that depend
    // on the machine are checked only for being positive.
    void system_and_runtime() {
        const Payload payload = support::collect_all();
        const Payload& system = payload["system"];
        QCOMPARE_JSON(system["platform"], Payload("Linux"));
        QVERIFY(system["total_ram_mb"].get<long long>() > 0);
        QVERIFY(system["cpu_count"].get<int>() > 0);
        // The host name appears as 16 hexadecimal digits, the same form that _hash16 yields.
        QVERIFY(QRegularExpression("^[0-9a-f]{16}$")
                    .match(QString::fromStdString(system["hostname_hash"]))
                    .hasMatch());
        QCOMPARE_JSON(payload["os"]["name"], system["platform"]);
        QCOMPARE_JSON(payload["os"]["release"], system["platform_release"]);
        QCOMPARE_JSON(payload["cpp"]["bits"], Payload("64"));
        QVERIFY(QString::fromStdString(payload["cpp"]["version"]).startsWith("GCC "));
        QCOMPARE_JSON(payload["qt"]["qt_version"], Payload(qVersion()));
        for (const char* library :
             {"libcurl", "libssh", "Qt", "QtKeychain", "nlohmann-json", "spdlog", "zlib", "xcb"})
            QVERIFY2(!payload["installed_packages"][library].get<std::string>().empty(), library);
        // Together with the loop above this fixes the set: eight names looked up and eight entries
        // in all, so an extra library fails here.
        QCOMPARE(int(payload["installed_packages"].size()), 8);
    }

    void display_from_the_gui_thread_or_a_snapshot() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const Payload expected = {{"name", QGuiApplication::primaryScreen()->name().toStdString()},
                                  {"width", screen.width()},
                                  {"height", screen.height()},
                                  {"x", screen.x()},
                                  {"y", screen.y()}};
        const Payload here = support::collect_all()["display"];
        QCOMPARE(here["monitors"].size(), std::size_t(1));
        // Goes through the expected fields, so a monitor entry may hold others; "primary" is one
        // and is checked on its own.
        for (const auto& [key, value] : expected.items())
            QCOMPARE_JSON(here["monitors"][0][key], value);
        QCOMPARE_JSON(here["monitors"][0]["primary"], Payload(true));

        Payload without, with;
        // Taken on the GUI thread before the worker starts. The worker then tries both ways:
        // without a snapshot the section is empty, with one it equals what the GUI thread
        // reported.
        const support::UiSnapshot ui = support::take_ui_snapshot();
        // The join directly follows the start, so the captured locals outlive the thread. The GUI
        // thread is blocked meanwhile, so collect_all must not wait for it from the worker. The
        // comparisons come after the join, back in the test's own thread.
        std::thread([&] {
            without = support::collect_all()["display"];
            with = support::collect_all(ui)["display"];
        }).join();
        QCOMPARE_JSON(without, Payload::object());
        QCOMPARE_JSON(with, here);
    }

    void app_section() {
        settings::Record record = settings::load_settings();
        // An empty cached tier must be reported as "free" and not as an empty string.
        record["account_cached_tier"] = "";
        settings::save_settings(record);
        const Payload app = support::collect_all()["app"];
        QCOMPARE_JSON(app["version"], Payload("2.1.5"));
        QCOMPARE_JSON(app["install_id"], record["install_id"]);
        QCOMPARE_JSON(app["tier"], Payload("free"));
        QCOMPARE_JSON(app["settings_path"], Payload(settings::settings_path().string()));
        QCOMPARE_JSON(app["settings"]["active_server_id"], Payload("glimbrel"));
        QCOMPARE_JSON(app["log_path"], Payload(log_file().string()));
    }

    void network_reachable_and_not() {
        const Payload up = support::collect_all()["network"];
        // An answer with an error status still counts as reachable; here that status is 404.
        QCOMPARE_JSON(up["glimbrel_reachable"], Payload(true));
        QCOMPARE_JSON(up["glimbrel_status"], Payload(404)); // the stand-in has no release route
        QVERIFY(up["glimbrel_latency_ms"].get<long long>() >= 0);
        QCOMPARE_JSON(up["dns_glimbrel"], Payload("127.0.0.1"));

        // The service is started again before anything is compared, because a failing check would
        // leave the function with the service stopped for the tests that follow.
        session->service.stop();
        const Payload down = support::collect_all()["network"];
        session->service.start();
        QCOMPARE_JSON(down["glimbrel_reachable"], Payload(false));
        QVERIFY(!down["glimbrel_error"].get<std::string>().empty());
        // The error text is limited to 200 bytes and must not be empty. The name lookup below
        // still succeeds, as it does not depend on the service running.
        QVERIFY(down["glimbrel_error"].get<std::string>().size() <= 200);
        QCOMPARE_JSON(down["dns_glimbrel"], Payload("127.0.0.1"));
    }

    // One variable is listed, one is listed and holds the user's name, and one is not listed at
    // all. The second shows that values are masked as well as selected.
    void environment_allow_list() {
        qputenv("SESSIONNAME", "Console");
        qputenv("TMP", "/home/quillbert/tmp");
        qputenv("GLIMBREL_TEST_SECRET", "do-not-send");
        const Payload env = support::collect_all()["env"];
        QCOMPARE_JSON(env["SESSIONNAME"], Payload("Console"));
        QCOMPARE_JSON(env["TMP"], Payload("/home/<user>/tmp"));
        const QStringList allowed = {"OS",
                                     "TZ",
                                     "TMP",
                                     "LANG",
                                     "TEMP",
                                     "LC_ALL",
                                     "WINDIR",
                                     "APPDATA",
                                     "PATHEXT",
                                     "CLIENTNAME",
                                     "SESSIONNAME",
                                     "COMPUTERNAME",
                                     "LOCALAPPDATA",
                                     "NUMBER_OF_PROCESSORS",
                                     "PROCESSOR_IDENTIFIER",
                                     "PROCESSOR_ARCHITECTURE",
                                     "LC_CTYPE"};
        // Checks one direction: each name sent must be in the list. A listed variable that is not
        // set on this machine need not appear.
        for (const auto& [name, value] : env.items())
            QVERIFY2(allowed.contains(QString::fromStdString(name)), name.c_str());
    }

    // A hand-made payload shows how the nested sections map to flat keys: "rdp" becomes true from
    // the session type "rdp", and the two exceptions become the number 2. The dumps are compared,
    // so key order counts.
    void compact_summary() {
        const Payload payload = {{"app", {{"version", "9.9"}, {"log_size_bytes", 12}}},
                                 {"os", {{"version", "Debian 12"}}},
                                 {"windows", {{"build", 19045}, {"session_type", "rdp"}}},
                                 {"session", {{"uptime_seconds", 3.5}}},
                                 {"exceptions", {"a", "b"}}};
        QCOMPARE(QString::fromStdString(support::collect_compact_summary(payload).dump()),
                 QString::fromStdString(Payload{
                     {"version", "9.9"},
                     {"os", "Debian 12"},
                     {"windows_build", 19045},
                     {"rdp", true},
                     {"uptime_s", 3.5},
                     {"log_size", 12},
                     {"exceptions", 2}}.dump()));
        // Without an argument the summary is made from a snapshot of its own. Off Windows there is
        // no build number, so that key is null, and with the log removed by init the exception
        // count is 0.
        const Payload fresh = support::collect_compact_summary();
        QCOMPARE_JSON(fresh["version"], Payload("2.1.5"));
        QCOMPARE_JSON(fresh["rdp"], Payload(false));
        QCOMPARE_JSON(fresh["windows_build"], Payload());
        QCOMPARE_JSON(fresh["exceptions"], Payload(0));
    }
};

QTEST_MAIN(TestDiagnostics)
#include "test_diagnostics.moc"
